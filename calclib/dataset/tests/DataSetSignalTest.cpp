// Series and lists that the data set derives from the measured channels of a test-kit ride: gauge difference,
// bogie tilt, body accelerations and comfort, ballast filling and the sleeper list, rail creep.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"

using testkit::VSyntheticRide;

namespace
{
// Each test gets a fresh folder and a freshly written synthetic ride. Channels and lists that the
// kit does not record are added through a data set that is saved and dropped, and the test then
// reopens the file, so the derived series are computed from what was stored and not from objects
// left in memory.
class DataSetSignal : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }

    // A new data set for each call, so nothing loaded or changed by an earlier one carries over. A
    // failed open is recorded as a test failure, but the data set is still returned and the caller
    // goes on with it.
    std::unique_ptr<VDataSet> Reopen()
    {
        auto dataSet = std::make_unique<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        return dataSet;
    }

    // Writes float channels the kit does not record, each from a function of the frame.
    void WriteChannels(const std::map<std::int32_t, std::function<float(std::uint64_t)>>& channels)
    {
        // The frame count comes from the file on disk, so the ride must already be written in its
        // final length before channels are added.
        auto dataSet = Reopen();
        const std::uint64_t n = dataSet->GetFrameCount();
        for (const auto& [code, value] : channels)
        {
            VParameter& series = dataSet->GetParameter(code);
            series.Create(n, 0, 0.0f);
            for (std::uint64_t i = 0; i < n; ++i)
                series.GetItem(i) = value(i);
            series.ResetCaches();
            dataSet->MarkChanged(code);
        }
        // The empty name saves into the file that was opened, although it was opened for reading.
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }

    // Writes a creep-type list of records at the frames, with the values.
    void WriteList(std::int32_t code, const std::vector<std::pair<std::uint64_t, float>>& records)
    {
        auto dataSet = Reopen();
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
        VUgonList& list = dataSet->GetUgonList(code);
        for (const auto& [index, value] : records)
            list.Add({index, value, false});
        // The records were added by hand and not by Load, so the flag that Load would leave behind
        // is set by hand too.
        list.loaded = true;
        dataSet->MarkChanged(code);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};

TEST_F(DataSetSignal, GaugeDifferenceOfTwoChannels)
{
    // The front gauge is the main gauge plus 4 in each frame, which fixes the sign of the
    // difference as well as its size: front minus main is +4.
    WriteChannels(
        {{PRM_WIDTH_FRONT, [this](std::uint64_t i) { return static_cast<float>(ride.Value(PRM_WIDTH, i) + 4); }}});
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_DIFF_WIDTH)) << dataSet->GetLastError();
    const VParameter& difference = dataSet->GetParameter(PRM_DIFF_WIDTH);
    ASSERT_EQ(difference.GetCount(), ride.GetFrameCount());
    EXPECT_NEAR(difference.GetItem(ride.GetFrame(3000)), 4, 1e-3);
    ASSERT_TRUE(dataSet->Load(PRM_NSHAB_SDMI)) << dataSet->GetLastError();
    // For a steady difference of 4 the expected spread is 2, half of it.
    EXPECT_NEAR(dataSet->GetParameter(PRM_NSHAB_SDMI).GetItem(ride.GetFrame(3000)), 2, 1e-3);

    // A changed channel makes both stale.
    const std::set<std::int32_t> unloaded = dataSet->UnloadParameter(PRM_WIDTH_FRONT);
    EXPECT_TRUE(unloaded.contains(PRM_DIFF_WIDTH));
    EXPECT_TRUE(unloaded.contains(PRM_NSHAB_SDMI));
    // The returned set is not a mere forecast: the derived series has lost its loaded state
    // already.
    EXPECT_FALSE(dataSet->IsLoaded(PRM_DIFF_WIDTH));
}

TEST_F(DataSetSignal, GaugeDifferenceOfARideWhoseCoordinateStandsStill)
{
    // A damaged ride: every frame at one coordinate, so every point's window holds the whole ride.
    ride.ClearPassport();
    ride.SetKilometres(1, {1000});
    // Replaces the ride that SetUp wrote. It has to come before WriteChannels, which takes the
    // frame count from the file.
    ride.Write(path);
    // A saw of period five: with base 3 the values run 3, 4, 5, 6, 7 and start again at 3. The
    // channels therefore vary around their means, and a levelled sum of 0 is not just a sum of
    // constants.
    const auto wave = [](float base) { return [base](std::uint64_t i) { return base + static_cast<float>(i % 5); }; };
    WriteChannels(
        {{PRM_WIDTH_FRONT, [this](std::uint64_t i) { return static_cast<float>(ride.Value(PRM_WIDTH, i) + 4); }},
         {PRM_RKV_LEFT, wave(3)},
         {PRM_RKV_RIGHT, wave(4)},
         {PRM_BK_LEFT, wave(1)},
         {PRM_BK_RIGHT, wave(2)}});
    {
        // The coordinate block is written straight into the file, with all frames at 250.0. The
        // inner scope closes the file before the data set opens it.
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VAbsCoordData standing;
        standing.Create(ride.GetFrameCount(), 1, 250.0);
        ASSERT_TRUE(standing.Save(file, GetParameterDataType(PRM_ABS_COORD)));
    }
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_DIFF_WIDTH)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->Load(PRM_NSHAB_SDMI)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->Load(PRM_ZSHP_SDMI)) << dataSet->GetLastError();
    // Every window is the whole ride, so each mean is the channel's own and the sum, levelled, is 0.
    const VParameter& closure = dataSet->GetParameter(PRM_ZSHP_SDMI);
    const VParameter& difference = dataSet->GetParameter(PRM_DIFF_WIDTH);
    const VParameter& spread = dataSet->GetParameter(PRM_NSHAB_SDMI);
    ASSERT_EQ(difference.GetCount(), ride.GetFrameCount());
    // Checked frame by frame with asserts, so a defect that hits the whole ride stops at the first
    // frame instead of printing a failure for each one.
    for (std::uint64_t i = 0; i < difference.GetCount(); ++i)
    {
        ASSERT_FALSE(difference.IsCorrupt(i)) << i;
        ASSERT_NEAR(difference.GetItem(i), 4, 1e-3) << i;
        // The spread takes no window that reaches past the ride's ends: here none is whole.
        ASSERT_TRUE(spread.IsCorrupt(i)) << i;
        ASSERT_FALSE(closure.IsCorrupt(i)) << i;
        ASSERT_NEAR(closure.GetItem(i), 0, 1e-3) << i;
    }
}

TEST_F(DataSetSignal, TiltFollowsLevelAndGauge)
{
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_TILT)) << dataSet->GetLastError();
    // One point on straight track and one in each of two curves of opposite hand, the same places
    // that the curve section test finds as 0, 1 and -1.
    for (double x : {1000.0, 2200.0, 6500.0})
    {
        const std::uint64_t i = ride.GetFrame(x);
        // Level over gauge is the sine of the tilt angle, so the expected value is an arcsine in
        // radians.
        EXPECT_NEAR(dataSet->GetParameter(PRM_TILT).GetItem(i),
                    std::asin(ride.Value(PRM_LEVEL, i) / ride.Value(PRM_WIDTH, i)), 1e-6)
            << x;
    }
    // Exact equality, not mere containment: the tilt was the only series loaded from the level
    // here, and dependents that were not loaded do not appear in the set.
    EXPECT_EQ(dataSet->UnloadParameter(PRM_LEVEL), (std::set<std::int32_t>{PRM_LEVEL, PRM_TILT}));
}

TEST_F(DataSetSignal, BodyAccelerationMagnitudesAndComfort)
{
    // Values that give whole lengths: 3 and 4 make 5 for the summary, and 5 with the linear 12
    // makes 13 for the integral.
    WriteChannels({{PRM_USK_VERT, [](std::uint64_t) { return 3.0f; }},
                   {PRM_USK_HOR, [](std::uint64_t) { return 4.0f; }},
                   {PRM_USK_LINEAR, [](std::uint64_t) { return 12.0f; }}});
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_USK_SUMMARY)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->Load(PRM_COMFORT_INDICATOR_DISCRETE)) << dataSet->GetLastError();
    // Nobody asked for the integral: loading the comfort indicator brought it in as an input and
    // left it loaded.
    EXPECT_TRUE(dataSet->IsLoaded(PRM_USK_INTEGRAL));
    const std::uint64_t i = ride.GetFrame(4000);
    EXPECT_FLOAT_EQ(dataSet->GetParameter(PRM_USK_SUMMARY).GetItem(i), 5);
    EXPECT_FLOAT_EQ(dataSet->GetParameter(PRM_USK_INTEGRAL).GetItem(i), 13);
    // A constant acceleration: no range, the mean alone, 0.1305 × 13 × 100.
    EXPECT_NEAR(dataSet->GetParameter(PRM_COMFORT_INDICATOR_DISCRETE).GetItem(i), 0.1305 * 13 * 100, 0.5);
}

TEST_F(DataSetSignal, AccelerationsOfARideWithoutThemFail)
{
    auto dataSet = Reopen();
    EXPECT_FALSE(dataSet->Load(PRM_USK_INTEGRAL));
    EXPECT_EQ(dataSet->GetLastError(), MakeNotLoadedText(PRM_USK_INTEGRAL, L"Необходимый параметр не загружен"));
    EXPECT_FALSE(dataSet->Load(PRM_BALLAST_DEPTH_PERCENT));
    // Finding the text at position 0 means that the error starts with it. The error names the
    // missing input, the right sleeper box depth, and not the percentage that was asked for.
    EXPECT_EQ(dataSet->GetLastError().rfind(
                  L"Не загружен параметр: " + GetParameterDisplayName(PRM_SLEEPER_BOX_DEPTH_RIGHT), 0),
              0u)
        << dataSet->GetLastError();
    // The kit ride has neither sleepers nor creep beacons, so the two lists made from them fail as
    // well.
    EXPECT_FALSE(dataSet->Load(PRM_SLEEPER_LIST));
    EXPECT_FALSE(dataSet->Load(PRM_RAIL_MOVEMENT));
}

TEST_F(DataSetSignal, BallastFillingAndTheSleeperList)
{
    // The right box depth switches between 230 and 0 from frame to frame, while the expected
    // percentage below is worked out from 230 alone.
    WriteChannels({{PRM_SLEEPER_BOX_DEPTH_LEFT, [](std::uint64_t) { return 230.0f; }},
                   {PRM_SLEEPER_BOX_DEPTH_RIGHT, [](std::uint64_t i) { return i % 2 == 0 ? 230.0f : 0.0f; }},
                   {PRM_BALLAST_ARM_LEFT, [](std::uint64_t) { return 450.0f; }},
                   {PRM_BALLAST_ARM_RIGHT, [](std::uint64_t) { return 350.0f; }}});
    std::vector<std::pair<std::uint64_t, float>> sleepers;
    // 21 sleepers, half a metre apart. Steps of 0.5 are exact in binary, so the last one at 1010
    // is not lost to rounding.
    for (double x = 1000; x <= 1010; x += 0.5)
        sleepers.emplace_back(ride.GetFrame(x), 0.0f);
    WriteList(PRM_SLEEPERS, sleepers);

    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_BALLAST_DEPTH_PERCENT)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->Load(PRM_APRINFO));
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    const std::uint64_t i = ride.GetFrame(1005);
    // The coordinate of the frame that was found, so that the heights are looked up at the very
    // place the series value belongs to.
    const double x = ride.GetCoord(i);
    const double expected = std::round((aprinfo.GetRailHeight(x) + aprinfo.GetSleeperHeight(x)) * 100 / 230);
    EXPECT_FLOAT_EQ(dataSet->GetParameter(PRM_BALLAST_DEPTH_PERCENT).GetItem(i), expected);

    ASSERT_TRUE(dataSet->Load(PRM_SLEEPER_LIST)) << dataSet->GetLastError();
    const VSleeperList& list = dataSet->GetSleeperList();
    // 19 records for 21 sleepers. The first record is the second sleeper, at 1000.5 m, which is
    // why its counter is compared with that of sleepers[1].
    ASSERT_EQ(list.records.size(), sleepers.size() - 2);
    EXPECT_NEAR(list.records.front().coord, 1000.5, 1e-9);
    EXPECT_EQ(list.records.front().dpp, dataSet->GetUlongParameter(PRM_DPP).GetItem(sleepers[1].first));
    EXPECT_DOUBLE_EQ(list.records.front().Ball_l, 450);
    EXPECT_DOUBLE_EQ(list.records.front().Ball_r, 350);
    EXPECT_NEAR(list.records.front().Zap_shpal1, expected, 1e-6);

    EXPECT_TRUE(dataSet->UnloadParameter(PRM_SLEEPERS).contains(PRM_SLEEPER_LIST));
    // Unloading the sleepers empties the list made from them, so no record outlives its source.
    EXPECT_TRUE(dataSet->GetSleeperList().records.empty());
}

TEST_F(DataSetSignal, CreepBeaconsOfBothThreadsArePaired)
{
    // The beacons at 1500 and 1502 lie 2 m apart on opposite threads and become one record at
    // their middle, 1501. The one at 3000 has no partner and stays a record of the left thread
    // alone.
    WriteList(PRM_BEACONS_LEFT, {{ride.GetFrame(1500), 12.0f}, {ride.GetFrame(3000), 5.0f}});
    WriteList(PRM_BEACONS_RIGHT, {{ride.GetFrame(1502), -8.0f}});
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_RAIL_MOVEMENT)) << dataSet->GetLastError();
    const VRailMovementList& list = dataSet->GetRailMovementList();
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(list.GetItem(0).leftPresent && list.GetItem(0).rightPresent);
    EXPECT_NEAR(list.GetItem(0).GetCoord(), 1501, 1e-6);
    EXPECT_FLOAT_EQ(list.GetItem(1).leftShift, 5.0f);
    EXPECT_FALSE(list.GetItem(1).rightPresent);
}
// The second point stands at 2030 m: a 48 m window reaches from 2006 to 2054 m and stays inside
// the transition from 2000 to 2060 m, where the level climbs from 0 to 90 mm. The mean is then the
// value in the middle, 45.
TEST_F(DataSetSignal, MovingMeansOverTheMeanBase)
{
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_MID_LEVEL)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->Load(PRM_AWMA_CURV)) << dataSet->GetLastError();
    // Inside the circle of the right curve: level 90 mm, curvature 50000 / 800.
    const std::uint64_t i = ride.GetFrame(2200);
    EXPECT_NEAR(dataSet->GetParameter(PRM_MID_LEVEL).GetItem(i), 90, 1e-3);
    EXPECT_NEAR(dataSet->GetParameter(PRM_AWMA_CURV).GetItem(i), 62.5, 1e-3);
    // On the first transition, 30 m in, the 48 m window is symmetric around the linear rise.
    EXPECT_NEAR(dataSet->GetParameter(PRM_MID_LEVEL).GetItem(ride.GetFrame(2030)), 45, 0.25);
    // A second load is no new computation, and succeeds.
    EXPECT_TRUE(dataSet->Load(PRM_MID_LEVEL));
    // The mean curvature is loaded too but does not come from the level, so it must be absent from
    // the set.
    EXPECT_EQ(dataSet->UnloadParameter(PRM_LEVEL), (std::set<std::int32_t>{PRM_LEVEL, PRM_MID_LEVEL}));
}

TEST_F(DataSetSignal, CurveSectionsWeightTheLevel)
{
    // A measured curvature is never exactly 0 on straight track: the sections are looked for between the first
    // and the last value, away from the curves cut by the ends of the ride.
    WriteChannels({{PRM_CURV, [this](std::uint64_t i) { return static_cast<float>(ride.Value(PRM_CURV, i) + 0.3); }}});
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_WEIGHTED_LEVEL)) << dataSet->GetLastError();
    // One Load call runs the whole chain of inputs and leaves each of these loaded.
    for (std::int32_t code : {PRM_CURVE_SECTIONS, PRM_LEVEL_WEIGHT, PRM_AWMA_CURV, PRM_MID_CURV, PRM_COURSE})
        EXPECT_TRUE(dataSet->IsLoaded(code)) << code;
    const VParameter& sections = dataSet->GetParameter(PRM_CURVE_SECTIONS);
    const VParameter& weight = dataSet->GetParameter(PRM_LEVEL_WEIGHT);
    const VParameter& weighted = dataSet->GetParameter(PRM_WEIGHTED_LEVEL);
    struct Case
    {
        double x;
        float section;
        float weight;
    };
    // Straight track, the right curve, the opposite curve and straight track again. The section
    // carries the sign of the curve, the weight does not: 6500 m gives -1 and still a full weight
    // of 1.
    for (const Case& c : {Case{1000, 0, 0}, Case{2200, 1, 1}, Case{6500, -1, 1}, Case{9500, 0, 0}})
    {
        SCOPED_TRACE(c.x);
        const std::uint64_t i = ride.GetFrame(c.x);
        EXPECT_EQ(sections.GetItem(i), c.section);
        EXPECT_FLOAT_EQ(weight.GetItem(i), c.weight);
        EXPECT_FLOAT_EQ(weighted.GetItem(i), c.weight * static_cast<float>(ride.Value(PRM_LEVEL, i)));
    }
    // Halfway out of the right curve's section the weight is still full: a third of the window is enough.
    const double end = ride.GetCurves().front().End();
    EXPECT_FLOAT_EQ(weight.GetItem(ride.GetFrame(end + 25)), 1);
    EXPECT_LT(weight.GetItem(ride.GetFrame(end + 45)), 1);
}

TEST_F(DataSetSignal, IdealCourseRunsStraightOverEachPlanElement)
{
    {
        // The kit records no model curves, so one is built by hand, saved and read back by the
        // second data set.
        auto dataSet = Reopen();
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
        VCurveList& model = dataSet->GetCurveList(PRM_MODEL_CURVES);
        VCurve curve;
        // The four marks are the ends of the transitions: curvature and level are 0 at the outer
        // two and 62.5 and 90 at the inner two.
        for (double x : {2000.0, 2060.0, 2360.0, 2420.0})
        {
            const bool inside = x != 2000.0 && x != 2420.0;
            curve.AddPlanMark(ride.GetFrame(x), inside ? 62.5 : 0);
            curve.AddLevelMark(ride.GetFrame(x), inside ? 90 : 0);
        }
        model.Append(curve);
        model.loaded = true;
        dataSet->MarkChanged(PRM_MODEL_CURVES);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    auto dataSet = Reopen();
    ASSERT_TRUE(dataSet->Load(PRM_IDEAL_COURSE)) << dataSet->GetLastError();
    const VParameter& ideal = dataSet->GetParameter(PRM_IDEAL_COURSE);
    const VParameter& course = dataSet->GetParameter(PRM_COURSE);
    // At the marks themselves the ideal course must meet the measured one, since each straight
    // piece hangs between two of them.
    for (double x : {2000.0, 2060.0, 2360.0, 2420.0})
        EXPECT_NEAR(ideal.GetItem(ride.GetFrame(x)), course.GetItem(ride.GetFrame(x)), 1e-6) << x;
    // Within the circle the course turns evenly: the line between its ends.
    const double a = course.GetItem(ride.GetFrame(2060));
    const double b = course.GetItem(ride.GetFrame(2360));
    // 2210 m is halfway between 2060 and 2360 m, so a straight line passes through the average of
    // the two ends there.
    EXPECT_NEAR(ideal.GetItem(ride.GetFrame(2210)), (a + b) / 2, 1e-5);
    EXPECT_TRUE(dataSet->UnloadParameter(PRM_MODEL_CURVES).contains(PRM_IDEAL_COURSE));
}
} // namespace
