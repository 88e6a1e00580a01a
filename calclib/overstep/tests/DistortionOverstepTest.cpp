/*
 * Checks the distortion overstep from its rounded value and length to its restriction speeds,
 * marks, comments and penalty, and then the conditions that detect it. The Distortion helper
 * passes the value, degree and length directly, so a test can sit exactly on a threshold without
 * shaping a wave for it. The instruction guard and the situation must be set up before the
 * overstep is built, because its results depend on both.
 */
#include <gtest/gtest.h>

#include "baselib/tagtree/VTagTree.h"
#include "calclib/norms/VDetectTables.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/WaveTestSupport.h"

namespace
{
VDistortionOverstep Distortion(const VFixedSituation& situation, double value, std::size_t degree, double length = 3,
                               double waveLength = 3)
{
    // The length under test is separate from the extent of the wave: one feeds the length rules,
    // the other the running-in limit and the slope. The wave starts at 100 m.
    return VDistortionOverstep(MakeTestWave(100, 100 + waveLength, value), value, length, degree, situation);
}
} // namespace

TEST(DistortionOverstep, ValueLengthKindAndDescription)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.speeds = PF(100, 50);
    const VDistortionOverstep distortion = Distortion(situation, 18.5, 3, 7.2);
    // The reported value is rounded, 18.5 to 19, while the maximum keeps the fraction. The length
    // is rounded up, 7.2 to 8.
    EXPECT_EQ(distortion.GetValue(), 19);
    EXPECT_EQ(distortion.GetMaxValue(), 18.5);
    EXPECT_EQ(distortion.GetLength(), 8);
    EXPECT_EQ(distortion.GetKind(), DISTORTION_TYPE);
    EXPECT_EQ(distortion.GetSide(), 0);
    EXPECT_EQ(distortion.GetGroup(), 1);
    EXPECT_EQ(distortion.GetExactCoord(), 101);
    EXPECT_EQ(distortion.GetDescription(), L"12 км 345 м (101.00) П 3 19 8   ");
    EXPECT_EQ(distortion.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (101.00) П 3 19 8   "));

    VTagTree tree;
    distortion.WriteTags(tree, L"d", 3);
    // The plain record knows nothing of distortions, so an equal description shows that all it
    // needs was stored.
    VTestOverstep read;
    read.ReadTags(tree, L"d", 3);
    EXPECT_EQ(read.GetKind(), distortion.GetKind());
    EXPECT_EQ(read.GetDescription(), distortion.GetDescription());
    EXPECT_EQ(read.GetLength(), 8);
}

TEST(DistortionOverstep, DegreeFourRestriction)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.speeds = PF(120, 60);
    // 22 mm is of degree 4 above 60 km/h only; 60 mm stays of degree 4 down to 0.
    EXPECT_EQ(Distortion(situation, 22, 4).GetRestrictionSpeeds(), PF(60, 60));
    EXPECT_EQ(Distortion(situation, 60, 4).GetRestrictionSpeeds(), PF(0, 0));
    EXPECT_EQ(Distortion(situation, 22, 4).GetPenalty(), 100);
}

TEST(DistortionOverstep, ShortDistortionRestrictsFreight)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        double value, length;
        bool restricted;
    };
    // The rounded value decides: 18.4 counts as 18 and is let through, 18.5 counts as 19 and
    // restricts. At 19 mm a length of 9 m restricts and 10 m no longer does.
    const std::vector<Case> cases{{19, 9, true}, {19, 10, false}, {18.4, 9, false}, {18.5, 9, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.length);
        VFixedSituation situation;
        situation.speeds = PF(100, 80);
        const VDistortionOverstep distortion = Distortion(situation, c.value, 3, c.length);
        EXPECT_EQ(distortion.HasComment(L"гр", false), c.restricted);
        // The mark is combined with the base type in one kind value, so the unmarked kind differs
        // from the marked one.
        EXPECT_EQ(distortion.GetKind() == (DISTORTION_TYPE | OVERSTEP_MARK_SHORT_DISTORTION), c.restricted);
        // The freight speed alone drops, from 80 to 60; the passenger speed stays at 100.
        EXPECT_EQ(distortion.GetRestrictionSpeeds(), c.restricted ? PF(100, 60) : PF(100, 80));
    }
}

TEST(DistortionOverstep, RunningIn)
{
    struct Case
    {
        const wchar_t* instruction;
        std::int32_t reason;
        double value, waveLength;
        VSpeeds restriction;
        bool commented;
    };
    // The permitted speeds are 70/70, so a restriction of PF(70, 70) means no lowering. The last
    // row shows that the running-in comment can stand without a lowered speed.
    const std::vector<Case> cases{
        // ЦДИ-436/р: 18 mm keeps lowering only above 60 km/h (it is not above 20).
        {L"ЦДИ-436/р", 4, 18, 3, PF(60, 60), true},
        // A wave longer than 20 m gets no running-in restriction at all.
        {L"ЦДИ-436/р", 4, 18, 25, PF(70, 70), false},
        {L"ЦДИ-436/р", 2, 18, 3, PF(70, 70), false},
        // ЦП-617, kind 1 (reason 9): the temporary speeds 60/60 lowered while 26 mm is above 25 and M above 25.
        {L"ЦП-617", 9, 26, 3, PF(25, 25), true},
        {L"ЦП-617", 9, 10, 3, PF(70, 70), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.reason << " " << c.value << " " << c.waveLength);
        VInstructionGuard instruction(c.instruction);
        VFixedSituation situation;
        situation.speeds = PF(70, 70);
        situation.tempSpeeds = PF(60, 60);
        situation.tempReason = c.reason;
        // Degree 1 brings no lowering of its own, as the 70/70 rows show, so a lower speed comes
        // from the running-in rule.
        const VDistortionOverstep distortion = Distortion(situation, c.value, 1, 3, c.waveLength);
        EXPECT_EQ(distortion.GetRestrictionSpeeds(), c.restriction);
        EXPECT_EQ(distortion.HasComment(L"о", false), c.commented);
    }
}

TEST(DistortionOverstep, BridgeEmptyTrainsAndCloseness)
{
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        VFixedSituation situation;
        situation.artificialStructure = true;
        situation.subgrade = true;
        const VDistortionOverstep distortion = Distortion(situation, 31, 1);
        // The mark is masked out because the kind also holds the base type.
        EXPECT_EQ(distortion.GetKind() & OVERSTEP_MARK_ARTIFICIAL_STRUCTURE, OVERSTEP_MARK_ARTIFICIAL_STRUCTURE);
        // The restriction comes from the bridge rule at 31 mm, although the degree passed is just
        // 1.
        EXPECT_TRUE(distortion.GetRestrictionSpeeds().GetMaxSpeed().GetValue() < 120);
        EXPECT_TRUE(distortion.HasComment(L"дз", false));
        EXPECT_GE(distortion.GetPenalty(), 100);
    }
    {
        VInstructionGuard instruction(L"ЦП-617");
        VFixedSituation situation;
        // The third speed is for empty freight trains. It falls from 90 to 60 at a length of 10 m,
        // and at 11 m the rule no longer applies.
        situation.speeds = VSpeeds(VSpeed(120), VSpeed(80), VSpeed(90));
        situation.emptyTrain = true;
        const VDistortionOverstep empty = Distortion(situation, 18, 3, 10);
        EXPECT_EQ(empty.GetRestrictionSpeeds().GetSpeed(EmptyFreightCategory), VSpeed(60));
        EXPECT_TRUE(empty.HasComment(L"прж", false));
        EXPECT_FALSE(Distortion(situation, 18, 3, 11).HasComment(L"прж", false));
        // Degree 3 at 120/80 is (16; 20]: one more millimetre than 20 would be of degree 4.
        EXPECT_TRUE(Distortion(situation, 20, 3).IsCloseToUpper());
        EXPECT_FALSE(Distortion(situation, 19, 3).IsCloseToUpper());
        // Degree 2 (10; 16]: the threshold is ceil((48 + 10) / 4 - 0.5) = 14.
        EXPECT_TRUE(Distortion(situation, 15, 2).IsCloseToUpper());
        EXPECT_FALSE(Distortion(situation, 14, 2).IsCloseToUpper());
    }
}

TEST(DistortionOverstep, PenaltyTableBySpeedsAndLength)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    // The expected points are read from the tables and not written out. The ASSERT below first
    // makes sure that the two tables differ for this input, since equal points could not show
    // which one was used.
    const VDetectTables& tables = GetNormTables();
    VFixedSituation situation;
    situation.speeds = PF(100, 80);
    // 15 mm, 8 m at 100 km/h: 22 points in the short table, 19 in the distortion table.
    ASSERT_NE(FindPenaltyPoints(tables.GetShortDistortionTable(), 0, 100, 15, 8, 50000),
              FindPenaltyPoints(tables.GetDistortionTable(), 0, 100, 15, 8, 50000));
    EXPECT_EQ(Distortion(situation, 15, 2, 8).GetPenalty(),
              FindPenaltyPoints(tables.GetShortDistortionTable(), 0, 100, 15, 8, 50000));
    situation.speeds = PF(100, 50); // freight outside 61-90: the short table is skipped
    EXPECT_EQ(Distortion(situation, 15, 2, 8).GetPenalty(),
              FindPenaltyPoints(tables.GetDistortionTable(), 0, 100, 15, 8, 50000));
    VDistortionOverstep excluded = Distortion(situation, 15, 2, 8);
    excluded.Exclude(L"Сбой");
    // Exclusion clears the penalty whatever table it came from.
    EXPECT_EQ(excluded.GetPenalty(), 0);
}

TEST(DistortionOverstep, SlopeAgainstTheLevelZeroLine)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // The wave rises 10 mm over 3 m; a zero line rising 5 mm per metre turns its slope negative.
    const VDistortionOverstep flat = Distortion(situation, 10, 2);
    EXPECT_DOUBLE_EQ(flat.GetSlope(), 10.0 / 3);
    // The zero line is 5 * x, so the wave ends 10 - 515 = -505 and starts 0 - 500 = -500 relative
    // to it, a slope of -5 / 3. The overstep built before this line keeps its slope of 10 / 3.
    situation.levelZeroLinePiece = LineByTwoPoints({0, 0}, {1, 5});
    const VDistortionOverstep steep = Distortion(situation, 10, 2);
    EXPECT_DOUBLE_EQ(steep.GetSlope(), (10 - 5 * 103.0 - (0 - 5 * 100.0)) / 3);
    // This wave falls by 10 mm over 3 m, and its start at 105 is 2 m past the end of the first
    // wave at 103.
    const VDistortionOverstep far(MakeTestWave(105, 108, -10), 10, 3, 2, VFixedSituation());
    EXPECT_TRUE(flat.IsWithin(far, 4)); // opposite slopes, 2 m apart
    EXPECT_FALSE(flat.IsWithin(far, 1.5));
    // A plain overstep on the same metres does not count, although there is no gap at all.
    EXPECT_FALSE(flat.IsWithin(*MakeTestOverstep(100, 103), 4));
}

TEST(DistortionCondition, BandsAndRunningIn)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    // The value is rounded before the lower limit of 10 is applied, and the limit itself is
    // outside the band: 10.5 counts as 11 and passes, 10.4 counts as 10 and does not.
    EXPECT_TRUE(VDistortionCondition(2, PF(100, 80)).Test(10.5, 3));
    EXPECT_FALSE(VDistortionCondition(2, PF(100, 80)).Test(10.4, 3));
    // The value fits the band here, but the length of 20.6 m is too great.
    EXPECT_FALSE(VDistortionCondition(2, PF(100, 80)).Test(12, 20.6));
    // Without speeds there is no band to look up, so even 60 mm is not detected.
    EXPECT_FALSE(VDistortionCondition(4, VSpeeds()).Test(60, 3));
    EXPECT_TRUE(VDistortionConditionTestRun(PF(70, 70), 0).Test(17.5, 0));
    // The limit is exclusive: 20 mm at 60 km/h is still allowed, 21 mm is not. At 70 km/h 17.5 mm
    // is already enough.
    EXPECT_FALSE(VDistortionConditionTestRun(PF(60, 60), 0).Test(20, 0));
    EXPECT_TRUE(VDistortionConditionTestRun(PF(60, 60), 0).Test(21, 0));
    EXPECT_FALSE(VDistortionConditionTestRun(VSpeeds(), 0).Test(40, 0));
}
