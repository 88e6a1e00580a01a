/*
 * Checks what a situation holds right after it is built from a-priori data: kilometre records,
 * speeds, zero lines, norms and switches. The same checks run on a passport made in memory and on
 * one read back from a ride file, so both sources must lead to one result. Detection options are
 * set before the build, because the kind of the evaluation zero lines depends on them. A last test
 * assigns one situation to another and checks that the facts set after the build go along.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/situation/VSituation.h"

#include "SituationTestSupport.h"
#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/VMainFile.h"

#include <gtest/gtest.h>

namespace
{

// Rich (mm on the 17.4 m + 4.1 m chord) of a radius in m.
double RichOf(double radius)
{
    // The versine a * b / (2R) in mm, written through the curvature 50000 / R. For R = 800 it is
    // 62.5 * 71.34 / 100 = 44.5875.
    return 50000 / radius * 17.4 * 4.1 / 100;
}

} // namespace

TEST(SituationBuild, EmptyAprioriDataGivesEmptyTablesAndTheDefaultNorms)
{
    InstallDefaultDetectOptions();
    const VSituation situation = VSituation::Build(VAprinfo());
    EXPECT_TRUE(situation.GetKmRecords().empty());
    EXPECT_EQ(0u, situation.GetDivisionTable().GetCount());
    EXPECT_EQ(0u, situation.GetSpeedTable().GetCount());
    EXPECT_FALSE(situation.HasPassportSpeeds());
    // The points lie far to both sides and near the origin, since without data a line must answer
    // with its default at whatever coordinate is asked.
    for (double x : {-1e6, 0.0, 123.4, 1e7})
    {
        EXPECT_EQ(1520, situation.GetCurveWidthNormLineRef().GetValue(x));
        EXPECT_EQ(0, situation.GetCurveWearNormLineRef().GetValue(x));
        EXPECT_EQ(0, situation.GetPlanZeroLine(x));
        EXPECT_EQ(0, situation.GetKmNum(x));
        EXPECT_TRUE(situation.GetSpeeds(x).IsEmpty());
    }
}

TEST(SituationBuild, InMemoryPassportAndTheRidesBlockGiveTheSameSituation)
{
    InstallDefaultDetectOptions();
    testkit::VSyntheticRide ride;
    TempFolder folder;
    const std::filesystem::path path = folder.Path() / "ride.c4f";
    ride.Write(path);
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    VAprinfo fromFile;
    // The ride's own date is passed in, and the block is read back from the file written above.
    ASSERT_TRUE(fromFile.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO)) << fromFile.message;

    for (const VAprinfo& aprinfo : {StandardPassport(), fromFile})
    {
        const VSituation situation(aprinfo);
        ASSERT_EQ(10u, situation.GetKmRecords().size());
        EXPECT_EQ(104, situation.GetKmNum(4000));
        // A kilometre holds its start but not its end: km 104 runs from 4000 to just below 5100,
        // being 1100 m long.
        EXPECT_EQ(104, situation.GetKmNum(5099.9));
        EXPECT_EQ(105, situation.GetKmNum(5100));
        EXPECT_EQ(120, situation.GetSpeeds(4000).GetSpeed(PassengerCategory).GetValue());
        EXPECT_EQ(70, situation.GetSpeeds(6000).GetSpeed(FreightCategory).GetValue());
        // On the circle of the right curve of R 800 (2060 to 2360 m) and the left one of R 600.
        EXPECT_NEAR(RichOf(800), situation.GetPassportPlanZeroLine(2200), 1e-4);
        EXPECT_EQ(800, situation.GetPassportPlanRadius(2200));
        EXPECT_EQ(600, situation.GetPassportPlanRadius(6500));
        // Off the curves the radius reads as 50000 and not as 0 or infinity.
        EXPECT_EQ(50000, situation.GetPassportPlanRadius(3000));
        EXPECT_EQ(90, situation.GetPassportLevelRounded(2200));
        // 2030 m lies on the ramp, 30 m before the circle begins, where the level has reached half
        // of its 90 mm.
        EXPECT_EQ(45, situation.GetPassportLevelZeroLineRef().GetValue(2030));
        ASSERT_EQ(1u, situation.GetSwitches().cards.size());
        EXPECT_EQ(8200, situation.GetSwitches().cards[0].o);
        EXPECT_FALSE(situation.HasPassportSpeeds());
    }
}

TEST(SituationBuild, TheEvaluationZeroLinesFollowTheInstruction)
{
    const VAprinfo aprinfo = StandardPassport();
    {
        // The option must stand before Build runs, and it is put back at the end of the block, so
        // the second block starts clean of the first.
        VScopedDetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
        VSituation situation = VSituation::Build(aprinfo);
        const VZeroLine& plan = situation.GetPlanZeroLineRef();
        const VZeroLine& level = situation.GetLevelZeroLineRef();
        // The type of the traits shows which evaluation was chosen; the other instruction below
        // gives a different type for the plan line.
        ASSERT_NE(nullptr, dynamic_cast<const VZeroLineTraitsPlan*>(plan.GetTraits().get()));
        ASSERT_NE(nullptr, dynamic_cast<const VZeroLineTraitsLevel*>(level.GetTraits().get()));
        EXPECT_EQ(2u, plan.GetMainRepository().size());
        EXPECT_EQ(2u, level.GetMainRepository().size());
        EXPECT_EQ(2u, level.GetAdditionalRepository().size());
        // The repositories are filled from the passport, but the line itself has no points after
        // the build.
        EXPECT_FALSE(plan.HasPoints());
    }
    {
        VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
        VSituation situation = VSituation::Build(aprinfo);
        const VZeroLine& plan = situation.GetPlanZeroLineRef();
        EXPECT_EQ(nullptr, dynamic_cast<const VZeroLineTraitsPlan*>(plan.GetTraits().get()));
        EXPECT_EQ(2u, plan.GetMainRepository().size());
        EXPECT_TRUE(situation.GetLevelZeroLineRef().GetAdditionalRepository().empty());
        EXPECT_FALSE(plan.HasPoints());
    }
}

TEST(SituationBuild, ACopySharesTheSpeedOverrideAndKeepsTheRideFacts)
{
    InstallDefaultDetectOptions();
    VSituation source = VSituation::Build(StandardPassport());
    source.SetSpeedsOverride(VSpeeds(VSpeed(60), VSpeed(40)));
    source.SetOutputBaseName(L"ride");
    source.SetCoordDirection(-1);
    // The report is 3 m from the switch at 8200 m and is attached to that switch's card.
    source.AddSwitchPosition({SWITCH_POINT_KIND, 8203, 0, 0});
    VSituation copy;
    // Assigned to an existing object on purpose, which runs the copy assignment and not the copy
    // constructor.
    copy = source;
    // The passport has its own speed at 100 m, so 60 can only come from the override carried over.
    EXPECT_EQ(60, copy.GetSpeeds(100).GetSpeed(PassengerCategory).GetValue());
    EXPECT_EQ(L"ride", copy.GetOutputBaseName());
    EXPECT_EQ(-1, copy.GetCoordDirection());
    ASSERT_EQ(1u, copy.GetSwitches().cards[0].positions.size());
    EXPECT_EQ(104, copy.GetKmNum(4500));
}
