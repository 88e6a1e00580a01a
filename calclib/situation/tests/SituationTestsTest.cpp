/*
 * Puts a few records into a passport, builds a situation from it and asks whether a switch, joint,
 * curve or high speed lies on a range of the way. The tests build again after changing a record,
 * whereas a speeds override or a detection option changes the answers of a situation already
 * built. Many cases sit exactly on a limit and then just past it, with open or closed range ends.
 * The last two tests need no passport: one gives zero line points directly to a situation, the
 * other mirrors runs of plain records.
 */
#include "calclib/situation/VMirrorExtension.h"
#include "calclib/situation/VSituation.h"

#include "SituationTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using Range = zel::interval<double>;

// A mark outside the switch table: 2.5 m before o, 25 m from o to x, 2.5 m beyond x.
const std::wstring PLAIN_MARK = L"X";

VSituation WithSwitches(const std::vector<VAprinfoSwitchRecord>& switches)
{
    VAprinfo aprinfo = BarePassport();
    // Clearing the list first leaves the given records as the only switches, so a test with one
    // record can take its card as cards[0].
    aprinfo.switchList.Clear();
    for (const VAprinfoSwitchRecord& record : switches)
        aprinfo.switchList.Add(record);
    return VSituation::Build(aprinfo);
}

struct VFrameRecord
{
    double absCoord = 0;
    std::int32_t mark = 0;
};

} // namespace

TEST(SituationTests, TheEndsOfASwitchAreFoundOnTheirSide)
{
    InstallDefaultDetectOptions();
    // Front end 997.5, point 1000, frog 1025, rear end 1027.5; direction 1 and side -1.
    const VSituation s = WithSwitches({MakeSwitch(1000, 1, -1, PLAIN_MARK)});
    EXPECT_TRUE(s.HasSwitchFrontEndIn(Range(997, 998)));
    EXPECT_FALSE(s.HasSwitchFrontEndIn(Range(997, 997.5, true, false)));
    EXPECT_TRUE(s.HasSwitchRearEndIn(Range(1027, 1028), 0));
    // Side 0 accepts either side. For a switch of side -1 and direction 1 the rear end and the
    // frog are found under side 1, the opposite sign.
    EXPECT_TRUE(s.HasSwitchRearEndIn(Range(1027, 1028), 1));
    EXPECT_FALSE(s.HasSwitchRearEndIn(Range(1027, 1028), -1));
    EXPECT_TRUE(s.HasFrogOnSideIn(Range(1020, 1030), 1));
    EXPECT_FALSE(s.HasFrogOnSideIn(Range(1020, 1030), -1));
    EXPECT_TRUE(s.HasSwitchPointSpanIn(Range(998, 999)));
    EXPECT_FALSE(s.HasSwitchPointSpanIn(Range(1001, 1002)));

    EXPECT_EQ((VSwitchAnswer{true, true}), s.FindSwitchCard(Range(1030, 1036), 1, VRangeMatch::Overlap));
    EXPECT_EQ(VSwitchAnswer{}, s.FindSwitchCard(Range(1030, 1036), -1, VRangeMatch::Overlap));
    EXPECT_TRUE(s.FindSwitchCard(Range(1000, 1036), 1, VRangeMatch::Contain).found);
    EXPECT_FALSE(s.FindSwitchCard(Range(990, 1036), 1, VRangeMatch::Contain).found);
    // Here the side is the switch's own, -1, and not the opposite one that FindSwitchCard takes.
    EXPECT_TRUE(s.FindSwitchOnSide(Range(1010, 1020), -1, VRangeMatch::Overlap).found);
    EXPECT_FALSE(s.FindSwitchOnSide(Range(1010, 1020), 1, VRangeMatch::Overlap).found);
    EXPECT_TRUE(s.FindSwitchAt(1027.5).found);
    EXPECT_FALSE(s.FindSwitchAt(1027.6).found);
    EXPECT_FALSE(s.IsNearSwitchPoint(1000));
}

TEST(SituationTests, NearnessToASwitchDependsOnItsFrogMark)
{
    InstallDefaultDetectOptions();
    struct Case
    {
        std::wstring mark;
        double margin;
    };
    for (const Case& c : {Case{L"1/22п", 2.5}, Case{L"1/11", 7.5}, Case{PLAIN_MARK, 7.5}})
    {
        SCOPED_TRACE(WStringToUtf8(c.mark));
        const VSituation s = WithSwitches({MakeSwitch(1000, 1, -1, c.mark)});
        // The frog's coordinate depends on the mark, so it is read from the card. With the plain
        // mark it is 1025, and a range starting at 1025 + 7.5 = 1032.5 is near while one at
        // 1032.51 is not.
        const double frog = s.GetSwitches().cards[0].x;
        EXPECT_TRUE(s.IsNearSwitch(Range(frog + c.margin, frog + 50)));
        EXPECT_FALSE(s.IsNearSwitch(Range(frog + c.margin + 0.01, frog + 50)));
        // Nearness is measured from the frog, not the whole switch: 1017.49 counts as away with
        // the plain mark although the point is at 1000.
        EXPECT_TRUE(s.IsAwayFromSwitchesAt(frog - c.margin - 0.01));
    }
    // A double crossover is near wherever its working range meets the range.
    const VSituation crossover = WithSwitches({MakeSwitch(1000, 1, -1, L"Дв.перекр.")});
    const zel::interval<double> working = crossover.GetSwitches().cards[0].GetWorkingRange();
    EXPECT_TRUE(crossover.IsNearSwitch(Range(working.left - 1, working.left)));
}

TEST(SituationTests, OnlyTheExactMarks122AreSwitchMarks)
{
    InstallDefaultDetectOptions();
    for (const auto& [mark, expected] :
         {std::pair{L"1/22", true}, std::pair{L"1/22п", true}, std::pair{L"1/22 ", false}, std::pair{L"1/18", false}})
    {
        // The range lies on the switch each time, so the mark alone decides; it is compared as a
        // whole, trailing space included.
        const VSituation s = WithSwitches({MakeSwitch(1000, 1, -1, mark)});
        EXPECT_EQ(expected, s.IsSwitchMark(Range(1000, 1001)).found) << WStringToUtf8(mark);
    }
}

TEST(SituationTests, JointsAreNearWithinTheirMarginsHonouringTheRangeEnds)
{
    InstallDefaultDetectOptions();
    VAprinfo aprinfo = BarePassport();
    VAprinfoBasicLabel joint;
    joint.coord = 1016;
    aprinfo.insJointList.Clear();
    aprinfo.insJointList.Add(joint);
    VAprinfoChamJointRecord cham;
    cham.base = 990;
    cham.end = 995;
    cham.value = 1;
    aprinfo.chamJointList.Clear();
    aprinfo.chamJointList.Add(cham);
    const VSituation s = VSituation::Build(aprinfo);
    // The limit is 6 m: 1010 is exactly 6 m before the joint at 1016 and counts only when that end
    // is closed, and 1022 is 6 m after it.
    EXPECT_TRUE(s.IsNearInsulatedJoint(Range(1000, 1010)));
    EXPECT_FALSE(s.IsNearInsulatedJoint(Range(1000, 1010, true, false)));
    EXPECT_FALSE(s.IsNearInsulatedJoint(Range(1000, 1009.9)));
    EXPECT_TRUE(s.IsNearInsulatedJoint(Range(1022, 1030)));
    EXPECT_FALSE(s.IsNearInsulatedJoint(Range(1022, 1030, false, true)));
    // The chamfered joint ends 5 m before the range, and 11 m before the second.
    EXPECT_TRUE(s.IsNearChamJoint(Range(1000, 1010)));
    EXPECT_FALSE(s.IsNearChamJoint(Range(1006, 1010)));
}

TEST(SituationTests, ThePrjRestrictionNeedsAFastEmptyTrainOnASharpCurve)
{
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(1, std::vector<double>(10, 1000.0));
    ride.AddCurve({1000, 60, 300, 60, 700, 50, 1});
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    // Replaces the one speed record of the whole way; it takes effect in the next Build. Passenger
    // and freight stay at 100 and 80, so the third speed alone decides.
    auto speeds = [&aprinfo](std::int32_t emptyFreight)
    {
        aprinfo.speedList.Clear();
        VAprinfoSpeedRecord record;
        record.base = 0;
        record.end = 10000;
        record.spd = VSpeeds(VSpeed(100), VSpeed(80), VSpeed(emptyFreight));
        aprinfo.speedList.Add(record);
    };
    aprinfo.spalaList.Clear();
    VAprinfoSpalaRecord concrete;
    concrete.base = 0;
    concrete.end = 1200;
    concrete.value = 2;
    VAprinfoSpalaRecord wooden = concrete;
    wooden.base = 1200;
    wooden.end = 10000;
    wooden.value = 1;
    aprinfo.spalaList.Add(concrete);
    aprinfo.spalaList.Add(wooden);

    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    speeds(80);
    {
        const VSituation s = VSituation::Build(aprinfo);
        ASSERT_EQ(700, s.GetPassportPlanRadius(1150));
        EXPECT_TRUE(s.NeedsPrjRestriction(1150));
        EXPECT_FALSE(s.NeedsPrjRestriction(1300));
        EXPECT_FALSE(s.NeedsPrjRestriction(3000));
        // The situation is already built, so the option is read when the question is asked. The
        // end of the block restores the default for the builds that follow.
        VScopedDetectOption noPrj(L"ENABLE_PRJ", L"Нет");
        EXPECT_FALSE(s.NeedsPrjRestriction(1150));
    }
    for (const std::int32_t slow : {60, -1})
    {
        speeds(slow);
        EXPECT_FALSE(VSituation::Build(aprinfo).NeedsPrjRestriction(1150)) << slow;
    }
    speeds(80);
    // The destructor restores the default, not the earlier ЦП-617, so this second setting comes
    // last in the test.
    VScopedDetectOption instruction436(L"INSTRUCTION", L"ЦДИ-436/р");
    EXPECT_FALSE(VSituation::Build(aprinfo).NeedsPrjRestriction(1150));
}

TEST(SituationTests, SpeedCategoriesAndHighSpeedRanges)
{
    InstallDefaultDetectOptions();
    VSituation s = VSituation::Build(StandardPassport());
    EXPECT_EQ((std::set<VSpeedCategory>{0, 1}), s.GetSetCategories(0, 6000));
    EXPECT_FALSE(s.IsHighSpeedRange(Range(0, 6000)));
    EXPECT_FALSE(s.GetWobFlag(100, 0));
    EXPECT_TRUE(s.IsOutsideReservedIntervals(100));
    s.SetSpeedsOverride(VSpeeds(VSpeed(160), VSpeed(90), UnsetSpeed, VSpeed(200)));
    EXPECT_TRUE(s.IsHighSpeedRange(Range(0, 6000)));
    EXPECT_EQ((std::set<VSpeedCategory>{0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), s.GetSetCategories(0, 6000));
}

TEST(SituationTests, TheZeroLineSettersTakeThePointsAsGiven)
{
    VSituation s;
    s.SetPlanZeroLine({{0, 0}, {100, 10}, {200, 10}});
    s.SetLevelZeroLine({{0, 0}, {100, 50}});
    // Values between two points are interpolated: halfway from 0 to 10 gives 5, and the level
    // gives 25 the same way.
    EXPECT_EQ(5, s.GetPlanZeroLine(50));
    EXPECT_TRUE(s.IsOnPlanCurve(150));
    EXPECT_EQ(1, s.GetPlanSide(150));
    EXPECT_EQ(25, s.GetLevelZeroLineRef().GetValue(50));
    EXPECT_EQ(100, s.GetLevelSegmentLength(50));
}

TEST(SituationTests, MirrorExtensionReflectsACutCurveAboutItsEnd)
{
    auto records = [](std::initializer_list<double> coords)
    {
        std::deque<std::shared_ptr<VFrameRecord>> deque;
        for (double coord : coords)
            deque.push_back(std::make_shared<VFrameRecord>(VFrameRecord{coord, 7}));
        return deque;
    };
    auto coords = [](const std::deque<std::shared_ptr<VFrameRecord>>& deque)
    {
        std::vector<double> values;
        for (const auto& record : deque)
            values.push_back(record->absCoord);
        return values;
    };
    auto back = records({100, 110, 120});
    MirrorExtendBack(back);
    // Reflection about the last record at 120 gives 2 * 120 - 120 = 120 and 2 * 120 - 110 = 130;
    // the first record, which would land at 140, is not mirrored. At the front all three are
    // mirrored about 100, which gives 80, 90 and 100.
    EXPECT_EQ((std::vector<double>{100, 110, 120, 120, 130}), coords(back));
    auto front = records({100, 110, 120});
    const auto first = front.front();
    MirrorExtendFront(front);
    EXPECT_EQ((std::vector<double>{80, 90, 100, 100, 110, 120}), coords(front));
    // The original object has moved to index 3 behind the three new ones. Its mirror image at the
    // same coordinate is a separate object, so changing one leaves the other alone.
    EXPECT_EQ(first, front[3]);
    EXPECT_NE(front[2], front[3]);
    EXPECT_EQ(7, front[0]->mark);
    auto empty = records({});
    MirrorExtendFront(empty);
    MirrorExtendBack(empty);
    EXPECT_TRUE(empty.empty());
}
