// PPR statistics per picket and the data at equivalent-conicity oversteps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VPPRStatistics.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSidewayList.h"

using testkit::VSyntheticRide;

namespace
{
// An overstep placed by hand.
class VPlacedOverstep : public VBasicOverstep
{
public:
    // The position is given separately from the ends, so it need not be the middle: the test below
    // uses 1005 for the range 1000 to 1020.
    VPlacedOverstep(double from, double to, double at)
    {
        start = from;
        end = to;
        coord = at;
    }
};

class PPRStatistics : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are shared by the process, so values left by an earlier test are put back to
        // their defaults.
        VDetectOptions::Instance().SetDefaults();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // Shared ownership, because the conicity data takes the data set as a shared pointer.
        dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        ASSERT_TRUE(dataSet->Load(PRM_APRINFO)) << dataSet->GetLastError();
        ASSERT_TRUE(dataSet->Load(PRM_CORRUPT));
    }

    // A PPR channel loaded as if read from the file, its value by frame coordinate.
    template <class Value> void SetSeries(std::int32_t code, Value value)
    {
        VParameter& series = dataSet->GetParameter(code);
        const std::uint64_t n = dataSet->GetFrameCount();
        // Creating the series starts it afresh, so corrupt frames have to be marked after this
        // call, as the tests do.
        series.Create(n, 1, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
            series.GetItem(i) = value(ride.GetCoord(i));
        // Set by hand, since no load from the file takes place for these values.
        series.loaded = true;
        dataSet->MarkChanged(code);
    }
    void SetCorrupt(std::int32_t code, double from, double to)
    {
        // Both ends are included: 1015 to 1020 m at 0.25 m per frame is 21 frames.
        for (std::uint64_t i = ride.GetFrame(from); i <= ride.GetFrame(to); ++i)
            dataSet->GetParameter(code).SetCorrupt(i, true);
    }
    // A picket includes its start but not its end, so a border belongs to the later picket. The
    // result is null for a picket left out, and otherwise points into the given vector, so it
    // holds only while that vector is unchanged.
    const VPPRStatPk* Picket(const std::vector<VPPRStatPk>& records, double x)
    {
        const auto found = std::find_if(records.begin(), records.end(),
                                        [x](const VPPRStatPk& r) { return r.picket.base <= x && r.picket.end > x; });
        return found == records.end() ? nullptr : &*found;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    std::shared_ptr<VDataSet> dataSet;
};

TEST_F(PPRStatistics, PicketsMostlyOnSidewaysAreLeftOut)
{
    SetSeries(PRM_PPR_WIDTH, [](double x) { return x < 150 ? 1520.0f : 1524.0f; });
    VSidewayList sideways;
    // Picket 100-200 m is frames 400-800: 60 % covered; 300-400 m exactly half; 500-600 m 40 %.
    sideways.Add({400, 640, SIDEWAY_UNMARKED});
    // 200 of 400 frames are covered. Exactly half is already enough to leave a picket out, while
    // the 160 of 400 in the next entry, 40 %, are not.
    sideways.Add({1200, 1400, SIDEWAY_UNMARKED});
    sideways.Add({2000, 2160, SIDEWAY_EXIT});
    std::vector<VPPRStatPk> records;
    ASSERT_EQ(GetPPRStatPickets(*dataSet, sideways, records), L"");
    EXPECT_EQ(Picket(records, 150), nullptr);
    EXPECT_EQ(Picket(records, 350), nullptr);
    const VPPRStatPk* kept = Picket(records, 550);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->included);
    // The set names only channels that were loaded. The sum of wear has none here, and its
    // statistics stay at 0 below.
    EXPECT_EQ(kept->codes, std::set<std::int32_t>{PRM_PPR_WIDTH});
    // The first picket mixes 1520 and 1524 mm: the mean is rounded to whole millimetres.
    const VPPRStatPk* first = Picket(records, 50);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width.mean, 1520.0f);
    const VPPRStatPk* mixed = Picket(records, 250);
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->width.max, 1524.0f);
    EXPECT_EQ(mixed->wear_sum_l.mean, 0.0f);
}

TEST_F(PPRStatistics, SwitchFramesLeaveTheCantStatisticsOnly)
{
    const VAprinfo& aprinfo = dataSet->GetAprinfo();
    SetSeries(PRM_PPR_POD_LEFT, [&](double x) { return aprinfo.IsSwitchAt(x) ? 90.0f : 5.0f; });
    SetSeries(PRM_PPR_IZN_LEFT, [&](double x) { return aprinfo.IsSwitchAt(x) ? 9.0f : 1.0f; });
    // At 0.25 m per frame this runs through eight values from 2 to 3.75, which gives the unrounded
    // minimum and maximum expected below.
    SetSeries(PRM_PPR_NAK_RIGHT, [](double x) { return static_cast<float>(2 + std::fmod(x, 2.0)); });
    SetCorrupt(PRM_PPR_NAK_RIGHT, 1000, 1100);
    std::vector<VPPRStatPk> records;
    // An empty list of side tracks, so no picket is left out on that account.
    ASSERT_EQ(GetPPRStatPickets(*dataSet, VSidewayList(), records), L"");

    const VPPRStatPk* atSwitch = Picket(records, 8200);
    ASSERT_NE(atSwitch, nullptr);
    // The maximum of 9 occurs only on switch frames, so they do count for wear. For the cant the
    // 90 must be absent and only the 5 remains, which leaves no spread.
    EXPECT_EQ(atSwitch->wear_sum_l.max, 9.0f);
    EXPECT_EQ(atSwitch->pod_l.max, 5.0f);
    EXPECT_EQ(atSwitch->pod_l.min, 5.0f);
    EXPECT_EQ(atSwitch->pod_l.sko, 0.0f);
    // The head inclination is not rounded.
    const VPPRStatPk* some = Picket(records, 250);
    ASSERT_NE(some, nullptr);
    EXPECT_NEAR(some->nak_r.min, 2.0, 1e-6);
    EXPECT_NEAR(some->nak_r.max, 3.75, 1e-6);
    // Eight equally frequent values 0.25 apart have a standard deviation of about 0.57.
    EXPECT_GT(some->nak_r.sko, 0.5);
    // Corrupt on every frame of the picket: 0 while the code is in the set.
    const VPPRStatPk* corrupt = Picket(records, 1050);
    ASSERT_NE(corrupt, nullptr);
    EXPECT_TRUE(corrupt->codes.contains(PRM_PPR_NAK_RIGHT));
    EXPECT_EQ(corrupt->nak_r.mean, 0.0f);
    EXPECT_EQ(corrupt->nak_r.max, 0.0f);
}

TEST_F(PPRStatistics, ConicityDataAtTheOversteps)
{
    SetSeries(PRM_PPR_POD_LEFT, [](double x) { return x < 1010 ? 4.0f : 6.0f; });
    SetCorrupt(PRM_PPR_POD_LEFT, 1015, 1020);
    ASSERT_TRUE(dataSet->Load(PRM_GPS_LATITUDE));
    // The second overstep is only 0.1 m long, less than one frame step, so both its ends fall on
    // the same frame.
    const std::vector<VBasicOverstepPtr> oversteps{VBasicOverstepPtr(new VPlacedOverstep(1000, 1020, 1005)),
                                                   VBasicOverstepPtr(new VPlacedOverstep(3000, 3000.1, 3000))};
    VEquivalentConicityData data;
    data.Load(dataSet, oversteps);
    ASSERT_EQ(data.GetItems().size(), 2u);
    const VEquivalentConicityItem& item = data.GetItems()[0];
    EXPECT_EQ(item.startIndex, ride.GetFrame(1000));
    EXPECT_EQ(item.coordIndex, ride.GetFrame(1005));
    EXPECT_TRUE(item.hasCantLeft);
    EXPECT_DOUBLE_EQ(item.cantLeftMax, 6.0);
    // Frames 1000 to 1015 m without the corrupt ones: 40 at 4 and 20 at 6.
    EXPECT_NEAR(item.cantLeftMean, (40 * 4.0 + 20 * 6.0) / 60, 1e-9);
    EXPECT_FALSE(item.hasCantRight);
    EXPECT_EQ(item.cantRightMax, 0.0);
    EXPECT_TRUE(item.hasLatitude);
    // The latitude is taken at the position of the overstep, 1005 m, and not at its start.
    EXPECT_DOUBLE_EQ(item.latitude, ride.Value(PRM_GPS_LATITUDE, ride.GetFrame(1005)));
    EXPECT_FALSE(item.hasAltitude);
    // Start and end on one frame: an empty range has no valid frame.
    const VEquivalentConicityItem& point = data.GetItems()[1];
    // The end index is not part of the range, so equal indices leave no frame to average and the
    // values stay at 0.
    EXPECT_EQ(point.startIndex, point.endIndex);
    EXPECT_FALSE(point.hasCantLeft);
    EXPECT_EQ(point.cantLeftMean, 0.0);
    // A second load does not append the same oversteps again.
    data.Load(dataSet, oversteps);
    EXPECT_EQ(data.GetItems().size(), 2u);
}

TEST_F(PPRStatistics, ConicityDataOfTheRidesOwnOversteps)
{
    VEquivalentConicityData data;
    // The ride has no equivalent conicity: no oversteps to load.
    EXPECT_FALSE(data.Load(dataSet));
    EXPECT_TRUE(data.GetItems().empty());

    // The oversteps are found under the calculation options and placed through the situation, which reads the
    // processing options.
    VDetectOptions::SetInitialized();
    VCalcOptions::SetInitialized();
    // Only the stretch from 3000 to 3010 m is raised to 0.6, so exactly one overstep is expected.
    SetSeries(PRM_EQUIVALENT_CONICITY, [](double x) { return x >= 3000 && x <= 3010 ? 0.6f : 0.2f; });
    ASSERT_TRUE(data.Load(dataSet)) << dataSet->GetLastError();
    const VOverstepList& list = dataSet->GetOversteps().Get(PRM_EQUIVALENT_CONICITY_OVERSTEP);
    ASSERT_EQ(list.GetCount(), 1u);
    ASSERT_EQ(data.GetItems().size(), 1u);
    EXPECT_EQ(data.GetItems()[0].coordIndex, dataSet->GetAbsCoord().FindIndex(list.GetItem(0)->GetCoord(), VClamp::On));
}

TEST_F(PPRStatistics, TheRidesOwnSidewaysLeavePicketsOut)
{
    SetSeries(PRM_PPR_WIDTH, [](double) { return 1520.0f; });
    // Picket 100-200 m is frames 400-800: 60 % covered by the ride's own exit.
    dataSet->GetSidewayList().Add({400, 640, SIDEWAY_EXIT});
    dataSet->GetSidewayList().loaded = true;
    dataSet->MarkChanged(PRM_SIDEWAYS);
    std::vector<VPPRStatPk> records;
    ASSERT_EQ(GetPPRStatPickets(*dataSet, records), L"");
    EXPECT_EQ(Picket(records, 150), nullptr);
    ASSERT_NE(Picket(records, 250), nullptr);
    EXPECT_EQ(Picket(records, 250)->width.mean, 1520.0f);
}
} // namespace
