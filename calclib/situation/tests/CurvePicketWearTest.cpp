#include "calclib/situation/VCurvePicketWear.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "calclib/situation/VPicketWearOverstep.h"
#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

VBasicOverstepPtr WearOverstepAt(double coord, double value)
{
    VPoint point;
    point.Init(coord, value);
    return boost::make_shared<VPicketWearOverstep>(*VExcess::FromPoints({point}), 1);
}

} // namespace

TEST_F(CurveRide, PicketWearFiguresByPicket)
{
    const VScopedDetectOption gauge(L"WIDTH_SOURCE", L"стандарт");
    // First picket: 5 mm over 1010 ... 1049 m and 12 mm over 1060 ... 1064 m; second picket all rejected.
    Fill(PRM_UNI_WEAR,
         [](std::uint64_t i) { return i >= 1010 && i < 1050 ? 5.0 : (i >= 1060 && i < 1065 ? 12.0 : 2.0); });
    Fill(PRM_UNI_WEAR_UNLOADED, [](std::uint64_t) { return 1.2; });
    VParameter& wear = dataSet->GetParameter(PRM_UNI_WEAR);
    for (std::uint64_t i = 1100; i <= 1200; ++i)
        wear.SetCorrupt(i, true);
    VCurve curve = PassportCurve();
    curve.SetWearOverstepCache({WearOverstepAt(1150, 9), WearOverstepAt(1200, 7)});
    const std::vector<VCurvePicketWear> pickets = curve.GetPicketWearStats(*dataSet);
    ASSERT_EQ(pickets.size(), 3u);

    const VCurvePicketWear& first = pickets[0];
    EXPECT_DOUBLE_EQ(first.picket.base, 1000);
    EXPECT_DOUBLE_EQ(first.loaded.max, 12);
    // (40 · 5 + 5 · 12 + 56 · 2) / 101 = 3.7.
    EXPECT_DOUBLE_EQ(first.loaded.mean, 4);
    EXPECT_DOUBLE_EQ(first.loaded.bandLength[0], 39);
    EXPECT_EQ(first.loaded.bandCount[0], 1);
    EXPECT_DOUBLE_EQ(first.loaded.bandLength[1], 4);
    EXPECT_EQ(first.loaded.bandCount[1], 1);
    EXPECT_EQ(first.loaded.bandCount[2], 0);
    EXPECT_DOUBLE_EQ(first.unloaded.max, 1);
    EXPECT_DOUBLE_EQ(first.widthMean, 1520);
    EXPECT_DOUBLE_EQ(first.radius, 500);
    EXPECT_DOUBLE_EQ(first.overstepValue, 0);
    EXPECT_EQ(first.wearSpeeds, first.passportSpeeds);
    EXPECT_EQ(first.passportSpeeds.GetSpeed(PassengerCategory), VSpeed(120));

    // All rejected: no mean, no bands, but the overstep inside still gives the greatest wear; the one at the
    // picket's end belongs to the picket yet lies past its last frame for the greatest wear.
    const VCurvePicketWear& second = pickets[1];
    EXPECT_DOUBLE_EQ(second.loaded.max, 9);
    EXPECT_DOUBLE_EQ(second.loaded.mean, 0);
    EXPECT_DOUBLE_EQ(second.loaded.sd, 0);
    EXPECT_DOUBLE_EQ(second.loaded.corrupt, 100);
    EXPECT_EQ(second.loaded.bandCount[0], 0);
    EXPECT_DOUBLE_EQ(second.radius, 50000);
    EXPECT_DOUBLE_EQ(second.overstepValue, 9);
    EXPECT_DOUBLE_EQ(second.overstepCoord, 1150);
    // Both ends of a picket are closed: the overstep at 1200 m is also the next picket's, and its only one.
    EXPECT_DOUBLE_EQ(pickets[2].overstepValue, 7);
    EXPECT_DOUBLE_EQ(pickets[2].loaded.max, 7);
}

TEST_F(CurveRide, PicketWearNeedsTheGauge)
{
    const VScopedDetectOption gauge(L"WIDTH_SOURCE", L"ППР");
    EXPECT_TRUE(PassportCurve().GetPicketWearStats(*dataSet).empty());
}

TEST_F(CurveRide, MarkPointsForTheZeroLines)
{
    const VCurve curve = PassportCurve();
    const std::deque<point_t> plan = curve.GetPlanMarkPoints(dataSet->GetAbsCoord());
    ASSERT_EQ(plan.size(), 4u);
    EXPECT_DOUBLE_EQ(plan[1].x, 1050);
    EXPECT_DOUBLE_EQ(plan[1].y, 100 / 1.4017381553125878);
    EXPECT_DOUBLE_EQ(curve.GetLevelMarkPoints(dataSet->GetAbsCoord())[2].y, 100);
}
