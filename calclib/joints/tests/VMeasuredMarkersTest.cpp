// The markers a ride measures and their binding to the passport, on the standard synthetic ride.

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VWayMarkerCollectors.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"

using testkit::VSyntheticRide;

namespace
{
class MeasuredMarkers : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are one shared instance, so they are put back to their defaults before each
        // ride is opened; settings left by another test would otherwise change what is detected.
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // A fatal failure here keeps the test body from running on a data set that is not open.
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    }

    // Copies the markers of one type in list order. The list must have been loaded with
    // PRM_WAY_MARKERS first, as nothing is loaded here.
    std::vector<VWayMarker> OfType(std::int32_t type)
    {
        std::vector<VWayMarker> found;
        for (const VWayMarker& marker : dataSet.GetWayMarkerList().GetMarkers())
            if (marker.type == type)
                found.push_back(marker);
        return found;
    }

    // The passport markers of the ride, placed the given distance before where the ride measures them.
    void PassportMarkersEarlierBy(double metres)
    {
        ASSERT_TRUE(dataSet.Load(PRM_APRINFO));
        VAprinfo& aprinfo = dataSet.GetAprinfo();
        // Collected into a separate list before the passport's own is cleared, because the
        // collector reads the same aprinfo that the loop then refills.
        VWayMarkerList collected;
        CollectPassportMarkers(collected, aprinfo);
        aprinfo.markers_passport.Clear();
        for (VWayMarker marker : collected.GetMarkers())
        {
            // Moving the passport back makes the measured position minus the passport position
            // positive: for 5, a post measured at 5100 m stands at 5095 m in the passport.
            marker.abscoord -= metres;
            aprinfo.markers_passport.Add(marker);
        }
        aprinfo.markers_passport.Finish();
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};
} // namespace

TEST_F(MeasuredMarkers, CurvesAndKilometrePostsOfTheRideBecomeMarkers)
{
    ASSERT_TRUE(dataSet.Load(PRM_WAY_MARKERS)) << dataSet.GetLastError();
    EXPECT_TRUE(dataSet.GetWayMarkerList().IsLoaded());

    // Type 2 marks the start of a curve and type 3 its end; the two lists run in parallel, one
    // entry per curve.
    const auto starts = OfType(2);
    const auto ends = OfType(3);
    ASSERT_EQ(starts.size(), 2u);
    ASSERT_EQ(ends.size(), 2u);
    // R 800 right from 2000 m over 420 m turns by 0.45 rad; R 600 left from 6300 m over 410 m by 0.55 rad.
    EXPECT_NEAR(starts[0].abscoord, 2001, 1.5);
    // The curve ends at 2000 + 420 = 2420 m, and the tolerance lets the detected end lie from
    // 2417.5 to 2420.5 m.
    EXPECT_NEAR(ends[0].abscoord, 2419, 1.5);
    // The id of a curve marker is its turn in ten-thousandths of a radian, positive to the right:
    // 0.45 rad gives about 4500, and 0.55 rad to the left about -5500. Start and end of one curve
    // carry the same id.
    EXPECT_NEAR(starts[0].id, 4500, 30);
    EXPECT_EQ(starts[0].id, ends[0].id);
    EXPECT_NEAR(starts[1].id, -5500, 30);
    EXPECT_EQ(starts[0].source, L"измерения");
    EXPECT_EQ(starts[0].index, static_cast<std::int64_t>(ride.GetFrame(starts[0].abscoord)));
    EXPECT_NE(starts[0].latitude, 0) << "the GPS position of the point";

    const auto posts = OfType(1);
    ASSERT_EQ(posts.size(), 10u) << "every kilometre post from 100 to 109";
    EXPECT_EQ(posts.front().id, 100);
    EXPECT_EQ(posts[5].id, 105);
    // Kilometres 100 to 103 take 4000 m and kilometre 104 takes 1100 m, so post 105 stands at 5100
    // m and not at 5000 m.
    EXPECT_NEAR(posts[5].abscoord, 5100, 0.5) << "kilometre 104 is 1100 m long";
    EXPECT_TRUE(OfType(5).empty()) << "the ride read no RFID tag";
}

TEST_F(MeasuredMarkers, AMarkFarFromEveryKilometreStartGivesNoPostAndTwoMarksOfOnePostGiveOne)
{
    ride.ClearPassport();
    // Kilometre 11 starts at 1000 m and kilometre 12 at 2200 m. The mark at 1600 m is 600 m from
    // either start, while those at 2203 and 2207 m are 3 and 7 m past the start of kilometre 12
    // and stand for one post.
    ride.SetKilometres(10, {1000, 1200, 1000});
    ride.AddOpMark({1600, {6}});
    ride.AddOpMark({2203, {6}});
    ride.AddOpMark({2207, {6}});
    // Written under another name because the fixture's data set has the first ride open.
    const auto other = folder.Path() / "short.c4f";
    ride.Write(other);
    VDataSet shortRide;
    ASSERT_TRUE(shortRide.Open(platform::ToWide(other), VFileOpenMode::Read)) << shortRide.GetLastError();
    ASSERT_TRUE(shortRide.Load(PRM_WAY_MARKERS));
    std::vector<std::int64_t> ids;
    for (const VWayMarker& marker : shortRide.GetWayMarkerList().GetMarkers())
    {
        if (marker.type != 1)
            continue;
        ids.push_back(marker.id);
        // Posts at other places are allowed; only one within a metre of the far mark fails the
        // test.
        EXPECT_GT(std::fabs(marker.abscoord - 1600), 1) << "600 m from both kilometre starts";
    }
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 12), 1);
}

// The last 32-bit kilometre number has no next kilometre: its post is still found.
TEST_F(MeasuredMarkers, KilometrePostsUpToTheLastKilometreNumber)
{
    constexpr std::int32_t last = std::numeric_limits<std::int32_t>::max();
    ride.ClearPassport();
    // The two kilometres are numbered 2147483646 and 2147483647; adding one to the second would
    // overflow a signed 32-bit number.
    ride.SetKilometres(last - 1, {1000, 1000});
    const auto other = folder.Path() / "last.c4f";
    ride.Write(other);
    VDataSet lastKms;
    ASSERT_TRUE(lastKms.Open(platform::ToWide(other), VFileOpenMode::Read)) << lastKms.GetLastError();
    ASSERT_TRUE(lastKms.Load(PRM_WAY_MARKERS)) << lastKms.GetLastError();
    std::vector<std::int64_t> ids;
    for (const VWayMarker& marker : lastKms.GetWayMarkerList().GetMarkers())
        if (marker.type == 1)
            ids.push_back(marker.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{last - 1, last}));
}

TEST_F(MeasuredMarkers, BindingGivesTheDeviationAndTheCorrectionRemovesIt)
{
    // The passport has to be shifted before the deviation is loaded, since the bindings are made
    // against it.
    PassportMarkersEarlierBy(5);
    ASSERT_TRUE(dataSet.Load(PRM_WAY_MARKERS_DEVIATION));
    VWayMarkerCorrection& correction = dataSet.GetMarkerCorrection();
    ASSERT_GE(correction.GetBindingCount(), 11u);
    // The y of a binding is the deviation in metres, measured minus passport, hence +5.
    EXPECT_NEAR(correction.GetBinding(0).y, 5, 0.5);
    ASSERT_TRUE(correction.HasDeviations()) << "more than 8 bindings fit a line at the end";
    EXPECT_TRUE(dataSet.HasWayMarkerCorrection());
    EXPECT_NEAR(correction.GetCorrection(5000), 5, 0.5);

    const double before = dataSet.GetAbsCoord().GetItem(4000);
    // The line is copied before the correction runs: correcting binds the markers again, and the
    // deviation is then near 0 instead of 5.
    const VLineEquation line = correction.GetLastDeviation();
    wchar_t intercept[32];
    // The intercept is formatted with one decimal, the way the history text is expected to show
    // it.
    std::swprintf(intercept, 32, L", b=%.1f м", LineYIntercept(line));
    ASSERT_TRUE(dataSet.CorrectCoordByMarkers(true));
    // The correction is subtracted from the coordinate, so a deviation of +5 moves the frame back
    // by 5 m.
    EXPECT_NEAR(dataSet.GetAbsCoord().GetItem(4000), before - 5, 0.5);
    EXPECT_TRUE(dataSet.GetChangedCodes().contains(PRM_ABS_COORD));
    const VHistory& history = dataSet.GetHistory();
    const std::wstring last = history.GetItem(history.GetCount() - 1).text;
    // A search that starts at position 0 and finds the text at 0 checks that the entry begins with
    // it.
    EXPECT_EQ(last.rfind(L"Автоматическая коррекция координаты по маркерам: a=", 0), 0u) << last;
    EXPECT_NE(last.find(intercept), std::wstring::npos) << last;
    // Bound again on the corrected coordinate, the markers lie where the passport has them.
    EXPECT_NEAR(dataSet.GetMarkerCorrection().GetBinding(0).y, 0, 0.5);
}

TEST_F(MeasuredMarkers, WithoutALineTheCorrectionIsZeroAndUnloadingTheCoordinateDropsTheMarkers)
{
    ASSERT_TRUE(dataSet.Load(PRM_APRINFO));
    // With both marker lists of the passport emptied there is nothing to bind the measured markers
    // to, so no line can be fitted.
    dataSet.GetAprinfo().markers_passport.Clear();
    dataSet.GetAprinfo().markers.Clear();
    // The comma operator loads the coordinate first and then reads the frame from it.
    const double before = (dataSet.Load(PRM_ABS_COORD), dataSet.GetAbsCoord().GetItem(4000));
    // Having no line is not a failure: the call succeeds with either argument and leaves the
    // coordinate exactly as it was.
    ASSERT_TRUE(dataSet.CorrectCoordByMarkers(true));
    EXPECT_FALSE(dataSet.GetMarkerCorrection().HasDeviations());
    EXPECT_FALSE(dataSet.HasWayMarkerCorrection());
    EXPECT_EQ(dataSet.GetAbsCoord().GetItem(4000), before);
    ASSERT_TRUE(dataSet.CorrectCoordByMarkers(false));
    EXPECT_EQ(dataSet.GetAbsCoord().GetItem(4000), before);

    // Markers and deviation are derived from the coordinate, so unloading it takes them along, and
    // the returned set names them too.
    const auto unloaded = dataSet.UnloadParameter(PRM_ABS_COORD);
    EXPECT_TRUE(unloaded.contains(PRM_WAY_MARKERS));
    EXPECT_TRUE(unloaded.contains(PRM_WAY_MARKERS_DEVIATION));
    EXPECT_FALSE(dataSet.GetWayMarkerList().IsLoaded());
}

TEST(SpeedsCover, ARecordWithSetSpeedsMustHoldTheWholeRange)
{
    VSyntheticRide ride;
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    EXPECT_TRUE(aprinfo.SpeedsCover(100, 4900));
    // Each half of the range is covered by one record, but neither record holds all of 4900 to
    // 5100 m, and two adjoining records do not add up.
    EXPECT_FALSE(aprinfo.SpeedsCover(4900, 5100)) << "two records meet at 5000 m";
    EXPECT_TRUE(aprinfo.SpeedsCover(5100, 9000));
    // A passport without records covers nothing, not even one metre.
    EXPECT_FALSE(VAprinfo().SpeedsCover(0, 1));
}
