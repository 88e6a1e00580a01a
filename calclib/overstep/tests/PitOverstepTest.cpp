/*
 * Checks how a pit record is built from a wave and a track situation: position, kind bits, lowered
 * speeds, comments, exclusion and penalty. Most tests go through Pit, which makes the wave from a
 * depth and passes it to the constructor with the value, degree, length, side and situation. The
 * instruction guard is created before the pits because limits and comments differ by instruction.
 * Situations are reused and changed between constructions, so a later expectation can depend on a
 * field set earlier in the same test. The closing tests call the conditions directly and build the
 * express pit, which takes no separate value or degree.
 */
#include <gtest/gtest.h>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
VPoint Point(double coord, double value, std::int32_t dpp = 0)
{
    VPoint point;
    // Three consecutive counters make a mix-up visible: the point at 101 carries 101, 102 and 103,
    // and GetDpp must return the first.
    point.InitFull(coord, value, 0, 0, dpp, dpp + 1, dpp + 2, 50, 40, 100, 1000 + coord);
    return point;
}

// A wave from 100 m to 103 m covered by points every metre; slope by the sign.
VWave Wave(double depth, double slopeSign = -1)
{
    VWave wave;
    // The ends carry dpp 1 and 4 while the covering points use their coordinate as dpp, so a test
    // can tell which of the two a getter read. Only the ends carry the depth: by default the line
    // falls from 0 to -depth over 3 m.
    wave.first = Point(100, 0, 1);
    wave.second = Point(103, slopeSign * depth, 4);
    for (int x = 99; x <= 104; ++x)
        wave.points.push_back(Point(x, 0, x));
    return wave;
}

VSpeeds PF(int passenger, int freight)
{
    return VSpeeds(VSpeed(passenger), VSpeed(freight));
}

// The degree is handed over, not derived from the value, so a test can pair a deep pit with a low
// degree to keep the degree rules out of the way. The value is used twice, as the depth of the
// wave and as the measured size.
VPitOverstep Pit(const VFixedSituation& situation, double value, std::size_t degree, double length = 3,
                 std::int32_t side = -1)
{
    return VPitOverstep(Wave(value), value, length, side, degree, situation);
}
} // namespace

TEST(PitOverstep, PositionFromTheWave)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    const VPitOverstep covered = Pit(situation, 14, 2);
    EXPECT_EQ(covered.GetExactCoord(), 101); // 101 and 102 lie equally near 101.5: the earlier wins
    EXPECT_EQ(covered.GetDpp(), 101u);
    EXPECT_EQ(covered.GetStart(), 100);
    EXPECT_EQ(covered.GetEnd(), 103);
    // Taken from the ends of the wave; the covering points at 100 and 103 would have given 100 and
    // 103.
    EXPECT_EQ(covered.GetStartDpp(), 1u);
    EXPECT_EQ(covered.GetEndDpp(), 4u);
    EXPECT_EQ(covered.GetKind(), PIT_LEFT_TYPE);
    EXPECT_EQ(covered.GetSide(), -1);
    EXPECT_EQ(covered.GetValue(), 14);
    EXPECT_EQ(covered.GetMaxValue(), 14);
    EXPECT_EQ(covered.GetGroup(), 1);
    EXPECT_LT(covered.GetSlope(), 0);

    // With no points to snap to, the plain middle (100 + 103) / 2 = 101.5 stays, and the dpp and
    // time, which come from a point, are 0.
    VWave bare = Wave(14);
    bare.points.clear();
    const VPitOverstep uncovered(bare, 14, 3, 1, 2, situation);
    EXPECT_EQ(uncovered.GetExactCoord(), 101.5);
    EXPECT_EQ(uncovered.GetDpp(), 0u);
    EXPECT_EQ(uncovered.GetTime(), 0);
    EXPECT_EQ(uncovered.GetKind(), PIT_RIGHT_TYPE);
}

TEST(PitOverstep, DegreeFourLowersTheRestrictionUntilTheDegreeIsLeft)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    struct Case
    {
        double value;
        VSpeeds expected;
    };
    // 40 mm is of degree 4 down to 25/25 and not at 15/15; 50 mm stays of degree 4 to the lowest step.
    const std::vector<Case> cases{{26, PF(60, 60)}, {40, PF(15, 15)}, {50, PF(0, 0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const VPitOverstep pit = Pit(situation, c.value, 4);
        EXPECT_EQ(pit.GetRestrictionSpeeds(), c.expected);
        EXPECT_TRUE(pit.HasRestriction());
        // A lowered speed brings a penalty of at least 100, even where the restriction stops above
        // 0/0.
        EXPECT_EQ(pit.GetPenalty() >= 100, true);
    }
}

TEST(PitOverstep, CloseToUpperOfDegreeTwo)
{
    struct Case
    {
        const wchar_t* instruction;
        VSpeeds speeds;
        double value;
        bool close;
    };
    // The ЦП-617 comparison is strict: 70 / 4 - 0.5 is exactly 17, so 17 is not close and 18 is.
    // The table rows include their lower bound, so 19 is already close.
    const std::vector<Case> cases{
        // ЦП-617, band (10; 20] at 120/80: the threshold is ceil((3 * 20 + 10) / 4 - 0.5) = 17.
        {L"ЦП-617", PF(120, 80), 18, true},
        {L"ЦП-617", PF(120, 80), 17, false},
        // Other instructions: the close-to-limit table, row 61-120 (pit 19-20) by the passenger speed...
        {L"ЦДИ-436/р", PF(100, 50), 19, true},
        {L"ЦДИ-436/р", PF(100, 50), 18, false},
        // ... row 61-90 by the freight speed, and no row without one.
        {L"ЦДИ-436/р", PF(150, 80), 20, true},
        {L"ЦДИ-436/р", VSpeeds(VSpeed(150), VSpeed(-1)), 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.speeds.ToLongText());
        // Created in each pass because the rows switch the instruction, and ahead of the pit whose
        // closeness depends on it.
        VInstructionGuard instruction(c.instruction);
        VFixedSituation situation;
        situation.speeds = c.speeds;
        EXPECT_EQ(Pit(situation, c.value, 2).IsCloseToUpper(), c.close);
    }
}

TEST(PitOverstep, RunningInRestrictions)
{
    struct Case
    {
        const wchar_t* instruction;
        std::int32_t reason;
        double value;
        VSpeeds restriction;
        bool commented;
    };
    const VSpeeds set = PF(120, 80);
    // Which reasons count depends on the instruction: 3 under ЦДИ-436/р, 9 under ЦП-617. For
    // those, a pit of 30 mm still gets the comment, but only one above 30 mm loses its speed.
    const std::vector<Case> cases{
        {L"ЦДИ-436/р", 2, 31, set, false}, {L"ЦДИ-436/р", 8, 31, set, false},  {L"ЦДИ-436/р", 3, 31, PF(0, 0), true},
        {L"ЦДИ-436/р", 3, 30, set, true},  {L"ЦП-617", 9, 31, PF(0, 0), true}, {L"ЦП-617", 9, 30, set, true},
        {L"ЦП-617", 3, 31, set, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.reason << " " << c.value);
        VInstructionGuard instruction(c.instruction);
        VFixedSituation situation;
        situation.tempReason = c.reason;
        // Differs from both expected results, 0/0 and 120/80, so a restriction merely copied from
        // these speeds would fail.
        situation.tempSpeeds = PF(60, 60);
        // Degree 1 so that no degree rule lowers the restriction.
        const VPitOverstep pit = Pit(situation, c.value, 1);
        EXPECT_EQ(pit.GetRestrictionSpeeds(), c.restriction);
        EXPECT_EQ(pit.HasComment(L"о", false), c.commented);
    }
}

TEST(PitOverstep, InsulatedJoint)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // Covers just the coordinate 101 that the pit takes from its wave.
    situation.insulatedJoints = {101, 101};
    // Within the degree-3 band [11; 20] of the insulated joint at 120/80: degree raised to 2, close to unsafe.
    const VPitOverstep raised = Pit(situation, 12, 1);
    EXPECT_EQ(raised.GetDegree(), 2u);
    EXPECT_EQ(raised.GetComments(), (std::vector<std::wstring>{L"ис", L"?"}));
    EXPECT_TRUE(raised.IsCloseToUnsafe());
    EXPECT_FALSE(raised.IsExcluded());
    EXPECT_EQ(raised.GetKind(), PIT_LEFT_TYPE | OVERSTEP_MARK_INSULATED_JOINT);
    EXPECT_EQ(raised.GetTypeCode(), 5);

    // Above 20 mm the degree-4 band lowers the restriction while it holds: 100/80 still, 60/60 no longer.
    const VPitOverstep lowered = Pit(situation, 22, 3);
    EXPECT_EQ(lowered.GetRestrictionSpeeds(), PF(60, 60));
    EXPECT_TRUE(lowered.HasComment(L"ис", false));
    // Closeness to unsafe goes with an unlowered speed: the 12 mm pit has it, this restricted one
    // does not.
    EXPECT_FALSE(lowered.IsCloseToUnsafe());
}

TEST(PitOverstep, ArtificialStructureTakesTheBridgeLimit)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.artificialStructure = true;
    const VPitOverstep pit = Pit(situation, 31, 1); // above 30 mm: 15 km/h
    EXPECT_EQ(pit.GetRestrictionSpeeds(), PF(15, 15));
    EXPECT_EQ(pit.GetKind(), PIT_LEFT_TYPE | OVERSTEP_MARK_ARTIFICIAL_STRUCTURE);
    EXPECT_TRUE(pit.HasComment(L"м", false));
    // After the coordinate in brackets come the kind, degree 1, value 31, length 3, the
    // restriction and the comment. The double space is part of the text that gets hashed, so
    // changing the spacing changes the hash too.
    EXPECT_EQ(pit.GetDescription(), L"12 км 345 м (101.00) Пр.лв 1 31 3  15/15 м");
    // The u literal fixes the hash to UTF-16 code units, so it does not vary with the platform's
    // width of wchar_t.
    EXPECT_EQ(pit.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (101.00) Пр.лв 1 31 3  15/15 м"));

    // The tag-tree form keeps what the correction records read back, the marked kind included.
    VTagTree tree;
    pit.WriteTags(tree, L"pit", 0);
    // Read into a plain test record, not a pit, so the values compared below can come only from
    // the tags. Key and index must match those written.
    VTestOverstep read;
    read.ReadTags(tree, L"pit", 0);
    EXPECT_EQ(read.GetKind(), pit.GetKind());
    EXPECT_EQ(read.GetRestrictionSpeeds(), pit.GetRestrictionSpeeds());
    EXPECT_EQ(read.GetDescription(), pit.GetDescription());

    // Without any speed the greatest speed is unset, which counts as above the limit, and no step can lower it:
    // the loop must still end.
    situation.speeds = VSpeeds();
    // The artificial structure set above is still in force, so it is the bridge limit that is
    // tried against the unset speed.
    const VPitOverstep unset = Pit(situation, 31, 1);
    EXPECT_TRUE(unset.GetRestrictionSpeeds().IsEmpty());
}

TEST(PitOverstep, SwitchZonesAndSubgradeComments)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.stockRailPoints = {107, 107}; // 6 m from the coordinate 101
    situation.frogPoints = {95, 95};
    situation.frogSignedSide = 1; // the opposite of the left rail
    situation.subgrade = true;
    const VPitOverstep pit = Pit(situation, 14, 2);
    EXPECT_TRUE(pit.IsInStockRailZone());
    EXPECT_TRUE(pit.IsInFrogZone());
    // The whole vector is compared, so the order counts: switch comments first, subgrade last.
    EXPECT_EQ(pit.GetComments(), (std::vector<std::wstring>{L"стр.р", L"стр.к", L"дз"}));

    const VPitOverstep right = Pit(situation, 14, 2, 3, 1);
    EXPECT_FALSE(right.IsInFrogZone());
    // Degree 1 keeps the zone flag but drops the switch comments; the subgrade comment does not
    // depend on the degree.
    const VPitOverstep degree1 = Pit(situation, 11, 1);
    EXPECT_TRUE(degree1.IsInStockRailZone());
    EXPECT_EQ(degree1.GetComments(), std::vector<std::wstring>{L"дз"});
}

TEST(PitOverstep, IsWithinLooksAtTheSlopes)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    const VPitOverstep a(Wave(14, -1), 14, 3, -1, 2, situation);
    VWave later = Wave(14, -1);
    later.first.coord = 105;
    later.second.coord = 108;
    // The slope has to be taken during construction: the same wave is turned upwards on the next
    // line, and this pit must still count as falling.
    const VPitOverstep sameSign(later, 14, 3, -1, 2, situation);
    later.second.value = 14;
    const VPitOverstep otherSign(later, 14, 3, -1, 2, situation);
    // The gap is 105 - 103 = 2 m, inside 4 but not inside 1.5. Nearness alone is not enough: the
    // slopes must have opposite signs, and an overstep that is no pit is refused even on the same
    // stretch.
    EXPECT_FALSE(a.IsWithin(sameSign, 4));
    EXPECT_TRUE(a.IsWithin(otherSign, 4));
    EXPECT_FALSE(a.IsWithin(otherSign, 1.5));
    EXPECT_FALSE(a.IsWithin(*MakeTestOverstep(100, 103), 4));
}

TEST(PitOverstep, ShownDegreesAndPenalty)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    EXPECT_FALSE(Pit(situation, 5, 0).IsShown());
    EXPECT_FALSE(Pit(situation, 11, 1).IsShown());
    EXPECT_TRUE(Pit(situation, 14, 2).IsShownInReport());
    VDetectOptions::Instance().GetVar(L"SHOW_DEGREE1_GEOMETRY").SetValue(L"Да");
    EXPECT_TRUE(Pit(situation, 11, 1).IsShown());
    // The options are shared by the whole process, so without the reset degree 1 would stay shown
    // for later tests.
    VDetectOptions::Instance().GetVar(L"SHOW_DEGREE1_GEOMETRY").ResetToDefault();

    VPitOverstep excluded = Pit(situation, 40, 4);
    // Checked before Exclude, which brings the penalty to 0; otherwise the zero below would prove
    // nothing.
    EXPECT_GE(excluded.GetPenalty(), 100);
    excluded.Exclude(L"Сбой аппаратуры");
    EXPECT_EQ(excluded.GetPenalty(), 0);
    EXPECT_EQ(Pit(situation, 5, 0).GetPenalty(), 0);
}

TEST(PitCondition, BandsOfTheDegree)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        VDegree degree;
        VSpeeds speeds;
        double value, length;
        bool expected;
    };
    // Sizes behave as if rounded to whole units first: 12.6 mm enters the band and 12.4 does not,
    // a length of 6.4 m passes and 6.6 does not. Without speeds no band holds, even at 60 mm.
    const std::vector<Case> cases{
        {2, PF(120, 80), 12.6, 3, true}, {2, PF(120, 80), 12.4, 3, false}, {3, PF(120, 80), 25, 3, true},
        {3, PF(120, 80), 25, 6.4, true}, {3, PF(120, 80), 25, 6.6, false}, {4, PF(120, 80), 26, 0.2, true},
        {4, VSpeeds(), 60, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.degree << " " << c.value << " " << c.length);
        EXPECT_EQ(VPitCondition(c.degree, c.speeds).Test(c.value, c.length), c.expected);
    }
    // 10.5 counts as 11, the lower end of the joint band, and a length of 100 does not matter
    // here, unlike for an ordinary pit.
    EXPECT_TRUE(VInsulatedJointPitCondition(3, PF(120, 80)).Test(10.5, 100));
    EXPECT_FALSE(VInsulatedJointPitCondition(3, VSpeeds()).Test(12, 1));
    EXPECT_TRUE(VPitConditionTestRun().Test(30.5, 0));
    EXPECT_FALSE(VPitConditionTestRun().Test(30.4, 0));
}

TEST(PitExpressOverstep, AmplitudeAndMiddle)
{
    VFixedSituation situation;
    VWave wave = Wave(14.5);
    wave.second.coord = 103.2;
    const VPitExpressOverstep pit(wave, 1, situation);
    // The middle (100 + 103.2) / 2 is kept as it is, though the wave has points at 101 and 102 to
    // snap to.
    EXPECT_EQ(pit.GetExactCoord(), 101.6);
    // The value is rounded, 14.5 to 15, while the maximum keeps the raw amplitude. The length goes
    // up to the next metre, 3.2 to 4.
    EXPECT_EQ(pit.GetValue(), 15);
    EXPECT_EQ(pit.GetMaxValue(), 14.5);
    EXPECT_EQ(pit.GetLength(), 4);
    EXPECT_EQ(pit.GetKind(), PIT_RIGHT_TYPE);
    EXPECT_EQ(pit.GetDegree(), 0u);
    EXPECT_EQ(pit.GetGroup(), 1);
    EXPECT_TRUE(pit.GetSpeeds().IsEmpty());

    const VPitExpressOverstep atPoint(250.4, -1, situation);
    EXPECT_EQ(atPoint.GetStart(), 250);
    EXPECT_EQ(atPoint.GetKind(), PIT_LEFT_TYPE);
    // The situation was given the whole metre, not 250.4.
    EXPECT_EQ(situation.lastCoord, 250);
}
