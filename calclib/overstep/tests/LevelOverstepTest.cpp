/*
 * Runs of level points are turned into conditions' answers and into finished oversteps, whose
 * values, speeds, comments and penalties are checked. The conditions decide whether a value and
 * length belong to a band for given speeds; the oversteps take a run and a situation, and those of
 * degree 4 lower the speed until the value leaves that degree. Limits depend on the instruction in
 * force, so a guard is set before any condition or overstep is made. Situation fields are likewise
 * filled before the overstep that reads them is constructed.
 */
#include <gtest/gtest.h>

#include "calclib/overstep/VLevelOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
// A run of level points from 100 m to 100 + length m whose greatest magnitude is value (at the middle point).
VExcessPtr LevelRun(double value, double runLength = 10, double other = 5)
{
    // The outer points default to 5 mm, so with a larger magnitude the middle point decides both
    // the value and the coordinate, 105 m for the default length.
    return VExcess::FromPoints({FamilyPoint(100, other, 1), FamilyPoint(100 + runLength / 2, value, 2),
                                FamilyPoint(100 + runLength, other, 3)});
}

VLevelOverstep Level(const VFamilySituation& situation, double value, VDegree degree, double runLength = 10)
{
    return VLevelOverstep(LevelRun(value, runLength), degree, situation);
}
} // namespace

TEST(LevelCondition, BandsLengthAndSpeeds)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    // The sign is dropped and the value rounded before the comparison: 25.6 becomes 26 and is of
    // degree 4, 25.4 becomes 25 and is not.
    EXPECT_TRUE(VLevelCondition(4, PF(120, 80)).Test(-25.6, 10));
    EXPECT_FALSE(VLevelCondition(4, PF(120, 80)).Test(25.4, 10));
    // The length limit includes 1000 m itself; any value on a longer run is refused.
    EXPECT_FALSE(VLevelCondition(4, PF(120, 80)).Test(60, 1000.5));
    EXPECT_TRUE(VLevelCondition(4, PF(120, 80)).Test(60, 1000));
    // Without speeds there is no band to choose, so even 60 mm does not match.
    EXPECT_FALSE(VLevelCondition(4, VSpeeds()).Test(60, 10));
    VSpeeds taken = PF(120, 80);
    EXPECT_TRUE(VLevelCondition(2, std::move(taken)).Test(20, 10));
}

TEST(LevelConditionTestRun, ByInstructionAndKind)
{
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        // The limit must be exceeded, and it is wider at low speed: above 17 mm at 80/80, above 30
        // mm at 20/20.
        EXPECT_TRUE(VLevelConditionTestRun(PF(80, 80), 0, 0).Test(18, 0));
        EXPECT_FALSE(VLevelConditionTestRun(PF(80, 80), 0, 0).Test(17, 0));
        EXPECT_TRUE(VLevelConditionTestRun(PF(20, 20), 0, 0).Test(31, 0));
        EXPECT_FALSE(VLevelConditionTestRun(PF(20, 20), 0, 0).Test(30, 0));
        EXPECT_FALSE(VLevelConditionTestRun(VSpeeds(), 0, 0).Test(90, 0));
        // The third argument is subtracted before the sign is dropped: -8 - 10 = -18, whose
        // magnitude 18 is above 17.
        EXPECT_TRUE(VLevelConditionTestRun(PF(80, 80), 0, 10).Test(-8, 0));
    }
    // The block above has ended the first guard's life, so the two instructions are never nested.
    VInstructionGuard instruction(L"ЦП-617");
    // Here the second argument, the kind, matters as well: kind 2 at 20/20 accepts 31 mm, while
    // kind 5 refuses even 60 mm.
    EXPECT_TRUE(VLevelConditionTestRun(PF(30, 30), 2, 0).Test(21, 0));
    EXPECT_FALSE(VLevelConditionTestRun(PF(20, 20), 2, 0).Test(21, 0));
    EXPECT_TRUE(VLevelConditionTestRun(PF(20, 20), 2, 0).Test(31, 0));
    EXPECT_FALSE(VLevelConditionTestRun(PF(20, 20), 5, 0).Test(60, 0));
    EXPECT_TRUE(VLevelConditionTestRun(PF(55, 55), 4, 0).Test(21, 0));
    EXPECT_FALSE(VLevelConditionTestRun(PF(45, 45), 1, 0).Test(21, 0) &&
                 VLevelConditionTestRun(PF(45, 45), 4, 0).Test(21, 0));
}

TEST(LevelConditions, AbsolutePassportAndReverse)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    // Rounding comes first: 150.5 becomes 151 and passes, 150.4 becomes 150 and does not.
    EXPECT_TRUE(VLevel150Condition(false).Test(150.5, 0));
    EXPECT_FALSE(VLevel150Condition(false).Test(150.4, 0));
    // With true the condition already answers from 148 mm; 147.4 rounds to 147 and stays out.
    EXPECT_TRUE(VLevel150Condition(true).Test(-148, 0));
    EXPECT_FALSE(VLevel150Condition(true).Test(147.4, 0));
    const VAnyOfCondition<VLevel150Condition, VLevel150Condition> either(VLevel150Condition(true),
                                                                         VLevel150Condition(false));
    // 148 is met through the first member alone, as the second needs more than 150; 147 meets
    // neither.
    EXPECT_TRUE(either.Test(148, 0));
    EXPECT_TRUE(either.Test(400, 0));
    EXPECT_FALSE(either.Test(147, 0));
    for (double v : {75.5, -76.0})
        EXPECT_TRUE(VLevel75Condition(true).Test(v, 0)) << v;
    // 75.4 rounds to 75, and exactly 75 is not above the limit, whatever the sign.
    for (double v : {75.4, 75.0, -75.0})
        EXPECT_FALSE(VLevel75Condition(true).Test(v, 0)) << v;
    // False switches the condition off for any height, here tried with 200 mm.
    EXPECT_FALSE(VLevel75Condition(false).Test(200, 0));
    // With 0 as second argument the value has to exceed 15; with 1, 15 itself is enough.
    EXPECT_TRUE(VPassportLevelCondition(PF(120, 80), 0).Test(16, 0));
    EXPECT_FALSE(VPassportLevelCondition(PF(120, 80), 0).Test(15, 0));
    EXPECT_TRUE(VPassportLevelCondition(PF(120, 80), 1).Test(15, 0));
    EXPECT_TRUE(VReverseLevelCondition(PF(120, 80), false).Test(21, 0));
    // True selects the band just below the limit: 16 mm lies in it, while 21 mm is past it and
    // belongs to the condition with false.
    EXPECT_TRUE(VReverseLevelCondition(PF(120, 80), true).Test(16, 0));
    EXPECT_FALSE(VReverseLevelCondition(PF(120, 80), true).Test(21, 0));
    // Missing speeds do not refuse everything here, unlike in the level band above: a limit of 40
    // mm still applies.
    EXPECT_FALSE(VReverseLevelCondition(VSpeeds(), false).Test(40, 0));
    EXPECT_TRUE(VReverseLevelCondition(VSpeeds(), false).Test(41, 0));
}

TEST(LevelOverstep, DegreeFourLowersTheRestrictionStepByStep)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.speeds = PF(120, 80);
    // 32 mm stays of degree 4 down to 60/60 (above 30) and leaves it at 40/40 (up to 35); 60 mm to the end.
    EXPECT_EQ(Level(situation, 32, 4).GetRestrictionSpeeds(), PF(40, 40));
    EXPECT_EQ(Level(situation, -60, 4).GetRestrictionSpeeds(), PF(0, 0));
    // The stored value is the rounded magnitude, so -32.4 is kept as 32.
    const VLevelOverstep level = Level(situation, -32.4, 4);
    EXPECT_EQ(level.GetValue(), 32);
    EXPECT_EQ(level.GetLength(), 10);
    EXPECT_EQ(level.GetKind(), LEVEL_TYPE);
    EXPECT_EQ(level.GetGroup(), 1);
    EXPECT_EQ(level.GetAmount(), 1);
    EXPECT_EQ(level.GetPenalty(), 100);
    EXPECT_EQ(level.GetExcess()->points.size(), 3u);
    // After the type come degree 4, value 32, length 10, amount 1 and the lowered speeds.
    EXPECT_EQ(level.GetDescription(), L"12 км 345 м (105.00) У 4 32 10 1 40/40 ");
    EXPECT_EQ(level.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (105.00) У 4 32 10 1 40/40 "));
    ExpectRoundTrip(level);
}

TEST(LevelOverstep, CloseToUpper)
{
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        VFamilySituation situation;
        situation.speeds = PF(100, 50);
        // The top two millimetres of the band count as close. At 18 it is still too far from the
        // edge, and 21 is beyond it.
        for (double v : {19.0, 20.0})
            EXPECT_TRUE(Level(situation, v, 2).IsCloseToUpper()) << v;
        for (double v : {18.0, 21.0})
            EXPECT_FALSE(Level(situation, v, 2).IsCloseToUpper()) << v;
    }
    VInstructionGuard instruction(L"ЦП-617");
    VFamilySituation situation;
    // Band (8; 20] at 120/80: close above ceil((3 * 20 + 8) / 4 - 0.5) = 17.
    EXPECT_TRUE(Level(situation, 18, 2).IsCloseToUpper());
    EXPECT_FALSE(Level(situation, 17, 2).IsCloseToUpper());
    // Degree 3: one more millimetre would be of degree 4 (above 25).
    EXPECT_TRUE(Level(situation, 25, 3).IsCloseToUpper());
    EXPECT_FALSE(Level(situation, 24, 3).IsCloseToUpper());
}

TEST(LevelOverstep, ZeroLineCorrectionRunningInAndBridges)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    // 20 mm measured where the smoothed zero line lies 35 mm above its segment line: 55 mm, of degree 4 at 15/15.
    situation.zeroLineB = 40;
    situation.zeroLineBInterpolated = 5;
    const VLevelOverstep corrected = Level(situation, 20, 2);
    EXPECT_EQ(corrected.GetValue(), 55);
    EXPECT_TRUE(corrected.HasComment(L"!", false));
    // The gap shrinks to 20 - 5 = 15 mm, too little for a correction, and the value stays as
    // measured.
    situation.zeroLineB = 20;
    EXPECT_EQ(Level(situation, 20, 2).GetValue(), 20);

    VFamilySituation runIn;
    // This reason marks running in. 31 mm meets the test-run condition even at 20/20, where the
    // limit is 30, so the speeds end at 15/15 and the comment tells why.
    runIn.tempReason = 3;
    const VLevelOverstep lowered = Level(runIn, 31, 3);
    EXPECT_EQ(lowered.GetRestrictionSpeeds(), PF(15, 15));
    EXPECT_TRUE(lowered.HasComment(L"о", false));

    VFamilySituation bridge;
    // The two flags add a comment each, the structure's ahead of the subgrade's.
    bridge.artificialStructure = true;
    bridge.subgrade = true;
    const VLevelOverstep onBridge = Level(bridge, 21, 3); // above 20 mm: 60 km/h on a bridge
    EXPECT_EQ(onBridge.GetRestrictionSpeeds(), PF(60, 60));
    EXPECT_EQ(onBridge.GetComments(), (std::vector<std::wstring>{L"м", L"дз"}));
}

TEST(LevelOverstep, RunningInUnderCP617TakesTheTemporarySpeeds)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFamilySituation situation;
    situation.tempReason = 10; // test-run kind 2
    // The temporary 60/60 is where the lowering starts; 31 mm still matches kind 2 at 20/20, which
    // leaves 15/15.
    situation.tempSpeeds = PF(60, 60);
    const VLevelOverstep level = Level(situation, 31, 2);
    EXPECT_EQ(level.GetRestrictionSpeeds(), PF(15, 15));
    EXPECT_TRUE(level.HasComment(L"о", false));
}

TEST(LevelOverstep, AmountByInstruction)
{
    VFamilySituation situation;
    const std::vector<std::pair<const wchar_t*, int>> cases{{L"ЦДИ-436/р", 2}, {L"ЦП-617", 3}};
    for (const auto& [name, amount] : cases)
    {
        // The guard lives for one pass of the loop, so the same 14 mm run of 30 m is counted once
        // under each instruction, as 2 and as 3.
        VInstructionGuard instruction(name);
        const VLevelOverstep level = Level(situation, 14, 2, 30);
        EXPECT_EQ(level.GetAmount(), amount) << name;
        EXPECT_EQ(level.GetAmountText(), std::to_wstring(amount));
    }
}

TEST(LevelOverstep, PenaltyFromTheTable)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    VLevelOverstep level = Level(situation, 20, 2);
    EXPECT_EQ(level.GetPenalty(), 6);
    // The penalty is answered from the current state: excluding the overstep after it was built
    // brings it from 6 to 0.
    level.Exclude(L"Сбой аппаратуры");
    EXPECT_EQ(level.GetPenalty(), 0);
}

TEST(Level150Overstep, RestrictsOnlyAbove150)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    // 149 mm is near the limit but not above it. The constructor itself excludes such an overstep
    // with a reason, and it keeps its permitted speeds.
    const VLevel150Overstep close(LevelRun(149), situation);
    EXPECT_TRUE(close.IsExcluded());
    EXPECT_EQ(close.GetExclusionReason(), L"Близкое к предельному");
    EXPECT_EQ(close.GetRestrictionSpeeds(), close.GetSpeeds());
    EXPECT_EQ(close.GetPenalty(), 0);
    const VLevel150Overstep over(LevelRun(-151), situation);
    EXPECT_EQ(over.GetRestrictionSpeeds(), PF(0, 0));
    EXPECT_EQ(over.GetNorma(), 150);
    EXPECT_EQ(over.GetValue(), 151);
    EXPECT_EQ(over.GetKind(), LEVEL_150_TYPE);
    EXPECT_EQ(over.GetPenalty(), 100);
    // This type has no degree and no amount, hence the double spaces around the value and length.
    EXPECT_EQ(over.GetDescription(), L"12 км 345 м (105.00) У150  151 10  0/0 ");
    EXPECT_EQ(over.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (105.00) У150  151 10  0/0 "));
    ExpectRoundTrip(over);
}

TEST(Level75Overstep, AlwaysStops)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.subgrade = true;
    // There is no band below the limit for this type: 76 mm stops traffic at once, and the
    // subgrade comment ends the description.
    VLevel75Overstep level(LevelRun(76), situation);
    EXPECT_EQ(level.GetRestrictionSpeeds(), PF(0, 0));
    EXPECT_EQ(level.GetNorma(), 75);
    EXPECT_EQ(level.GetComments(), std::vector<std::wstring>{L"дз"});
    EXPECT_EQ(level.GetPenalty(), 100);
    EXPECT_EQ(level.GetDescription(), L"12 км 345 м (105.00) У75  76 10  0/0 дз");
    ExpectRoundTrip(level);
    level.Exclude(L"x");
    EXPECT_EQ(level.GetPenalty(), 0);
}

TEST(PassportLevelOverstep, LengthFromTheZeroLines)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.zeroLineAKind = 3;
    situation.zeroLineALength = 120.2;
    situation.zeroLineBKind = 3;
    situation.zeroLineBLength = 80.4;
    const VPassportLevelOverstep passport(LevelRun(30), situation);
    // With both neighbours of kind 3 the shorter one counts, rounded up: the smaller of 120.2 and
    // 80.4 gives 81.
    EXPECT_EQ(passport.GetLength(), 81);
    EXPECT_FALSE(passport.IsExcluded());
    EXPECT_EQ(passport.GetDegreeText(), L"");
    EXPECT_EQ(passport.GetKind(), PASSPORT_LEVEL_TYPE);
    EXPECT_EQ(passport.GetDescription(), L"12 км 345 м (105.00) ПрУ  30 81   ");
    ExpectRoundTrip(passport);

    situation.zeroLineBKind = 2; // a ramp: the run's own span
    // One side now gives the run's 25 m and the other 19 m, so the length is 19. That is too
    // short, and the overstep is excluded with a question mark.
    situation.zeroLineALength = 19;
    const VPassportLevelOverstep shortRun(LevelRun(30, 25), situation);
    EXPECT_EQ(shortRun.GetLength(), 19);
    EXPECT_TRUE(shortRun.IsExcluded());
    EXPECT_EQ(shortRun.GetComments(), std::vector<std::wstring>{L"?"});
    // Neither side supplies a length now, so the run's own 25 m is used.
    situation.zeroLineAKind = 0;
    EXPECT_EQ(VPassportLevelOverstep(LevelRun(30, 25), situation).GetLength(), 25);
    // The length suffices here, but 15 mm does not exceed the 15 mm limit, so the overstep is
    // excluded by its value.
    EXPECT_TRUE(VPassportLevelOverstep(LevelRun(15, 25), situation).IsExcluded());
}

TEST(LevelOnStraightOverstep, AlwaysExcluded)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    const VLevelOnStraightOverstep level(LevelRun(-12, 7.2), situation);
    EXPECT_EQ(level.GetValue(), 12);
    // The length is rounded up, 7.2 to 8, and the sign of the value is dropped.
    EXPECT_EQ(level.GetLength(), 8);
    EXPECT_TRUE(level.IsExcluded());
    EXPECT_TRUE(level.IsCloseToUnsafe());
    EXPECT_EQ(level.GetKind(), LEVEL_ON_STRAIGHT_TYPE);
    ExpectRoundTrip(level);
}

TEST(ReverseLevelOverstep, CapsByValueAndLength)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    const VReverseLevelOverstep stop(VExcess::FromPoints({FamilyPoint(100, -45), FamilyPoint(106, -45)}), situation);
    // The sign is kept here, unlike in the other level types; the speeds still follow the
    // magnitude.
    EXPECT_EQ(stop.GetValue(), -45);
    EXPECT_EQ(stop.GetRestrictionSpeeds(), PF(0, 0));
    EXPECT_EQ(stop.GetPenalty(), 100);
    const VReverseLevelOverstep slow(VExcess::FromPoints({FamilyPoint(100, 30), FamilyPoint(106, 30)}), situation);
    EXPECT_EQ(slow.GetRestrictionSpeeds(), PF(15, 15));
    // At 5 m the run is too short to restrict, whatever its height: the same 45 mm that stops
    // traffic over 6 m only gets a question mark. It is not excluded, yet carries no penalty.
    const VReverseLevelOverstep marked(VExcess::FromPoints({FamilyPoint(100, 45), FamilyPoint(105, 45)}), situation);
    EXPECT_FALSE(marked.HasRestriction());
    EXPECT_EQ(marked.GetComments(), std::vector<std::wstring>{L"?"});
    EXPECT_FALSE(marked.IsExcluded());
    EXPECT_EQ(marked.GetPenalty(), 0);
    // Both points are equally high, so the first one gives the coordinate, 100.00.
    EXPECT_EQ(slow.GetDescription(), L"12 км 345 м (100.00) Уобр  30 6  15/15 ");
    ExpectRoundTrip(slow);
}
