/*
 * Fills the wear channels of a synthetic ride with simple step functions and checks the statistics
 * a curve draws from them. The curve's plan marks choose the frames, and whole millimetres come
 * out where a statistic rounds. A cached list of oversteps takes precedence over the measured wear
 * for the greatest value, and copying, assigning or editing the curve drops that list. The last
 * group also checks attributes that follow from the marks alone, such as the outer rail and the
 * tangents.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "calclib/situation/VPicketWearOverstep.h"
#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

// Wear of 9 mm at 1100 m as the wear overstep detectors would report it.
VBasicOverstepPtr WearOverstepAt(double coord, double value)
{
    // A single point is enough, since the tests rely on no more than the coordinate and the value.
    VPoint point;
    point.Init(coord, value);
    return boost::make_shared<VPicketWearOverstep>(*VExcess::FromPoints({point}), 1);
}

} // namespace

TEST_F(CurveRide, GreatestWearPrefersTheCachedOversteps)
{
    // One frame stands out: 12.4 rounds to a greatest wear of 12, and the other frames give the
    // least, 3.
    Fill(PRM_UNI_WEAR, [](std::uint64_t i) { return i == 1150 ? 12.4 : 3.0; });
    VCurve curve = PassportCurve();
    EXPECT_DOUBLE_EQ(curve.GetMaxWearOnElement(*dataSet, -1), 12);
    EXPECT_DOUBLE_EQ(curve.GetMinWear(*dataSet, -1), 3);
    EXPECT_EQ(curve.GetMaxWearFrame(*dataSet, -1), 1150);
    // The cached 9 wins although the measured wear is greater.
    curve.SetWearOverstepCache({WearOverstepAt(1100, 9)});
    EXPECT_DOUBLE_EQ(curve.GetMaxWearOnElement(*dataSet, -1), 9);
    // An overstep outside the span does not count.
    curve.SetWearOverstepCache({WearOverstepAt(1400, 20)});
    EXPECT_DOUBLE_EQ(curve.GetMaxWearOnElement(*dataSet, -1), 12);
    // A change of the marks drops the cache.
    curve.AddPlanMark(1400, 0);
    EXPECT_FALSE(curve.GetWearOverstepCache().has_value());
}

TEST_F(CurveRide, WearLengthsAndSpread)
{
    // 6.4 rounds to 6 and 6.6 to 7. Above 5 therefore counts both groups, 20 m, and above 6 only
    // the second, 10 m.
    Fill(PRM_UNI_WEAR,
         [](std::uint64_t i) { return i >= 1100 && i < 1110 ? 6.4 : (i >= 1110 && i < 1120 ? 6.6 : 2.0); });
    Fill(PRM_UNI_WEAR_UNLOADED, [](std::uint64_t i) { return i >= 1100 && i < 1105 ? 1.0 : 0.5; });
    const VCurve curve = PassportCurve();
    // Above 6 counts rounded 7 mm, not 6 mm: ten frames of 1 m.
    EXPECT_DOUBLE_EQ(curve.GetWearLenAbove(*dataSet, 6, -1), 10);
    EXPECT_DOUBLE_EQ(curve.GetWearLenAbove(*dataSet, 5, -1), 20);
    // Five frames carry 1.0 and the rest 0.5, which does not count towards a length at 1 mm.
    EXPECT_DOUBLE_EQ(curve.GetUnloadedWearLength(*dataSet, 1, -1), 5);
    EXPECT_DOUBLE_EQ(curve.GetMaxWearUnloaded(*dataSet, -1), 1);
    EXPECT_DOUBLE_EQ(curve.GetMinWearUnloaded(*dataSet, -1), 1);
    EXPECT_GT(curve.GetSKOWear(*dataSet, -1), 0);
    EXPECT_DOUBLE_EQ(curve.GetWearBugPercent(*dataSet, -1), 0);
    EXPECT_DOUBLE_EQ(curve.GetExtWearMax(*dataSet, -1), 0);
}

TEST_F(CurveRide, WearStretchesAndHistogram)
{
    Fill(PRM_UNI_WEAR,
         [](std::uint64_t i) { return i >= 1100 && i <= 1110 ? 5.0 : (i > 1110 && i <= 1115 ? 12.0 : 3.0); });
    Fill(PRM_UNI_WEAR_UNLOADED, [](std::uint64_t i) { return i >= 1200 && i <= 1204 ? 21.0 : 1.0; });
    const VCurve curve = PassportCurve();
    const std::deque<VCurveWearStretch> stretches = curve.GetWearStretches(*dataSet);
    // The 5 mm and 12 mm parts touch but fall into different bands, so they are separate
    // stretches. The third comes from the unloaded channel, on rail 2. The background wear of 3 mm
    // and 1 mm opens none.
    ASSERT_EQ(stretches.size(), 3u);
    EXPECT_DOUBLE_EQ(stretches[0].start, 1100);
    EXPECT_DOUBLE_EQ(stretches[0].end, 1110);
    EXPECT_EQ(stretches[0].band, 0);
    EXPECT_EQ(stretches[1].band, 1);
    EXPECT_DOUBLE_EQ(stretches[1].maxWear, 12);
    EXPECT_EQ(stretches[2].rail, 2);
    EXPECT_EQ(stretches[2].band, 3);

    const std::vector<VWearHistogramEntry> histogram = curve.GetWearHistogram(*dataSet);
    // Three different wears occur, and ranges without frames are left out. A range ends at its
    // wear, so 3 mm falls in 2 to 3.
    ASSERT_EQ(histogram.size(), 3u);
    EXPECT_DOUBLE_EQ(histogram[0].rangeStart, 2);
    EXPECT_DOUBLE_EQ(histogram[0].rangeEnd, 3);
    // 999 ... 1301 m: 303 frames of 1 m, 11 of 5 mm and 5 of 12 mm.
    EXPECT_DOUBLE_EQ(histogram[0].density, 287);
    // The first density above is what remains of the 303 frames: 303 - 11 - 5 = 287.
    EXPECT_DOUBLE_EQ(histogram[1].density, 11);
    EXPECT_DOUBLE_EQ(histogram[2].rangeEnd, 12);
}

TEST_F(CurveRide, OuterFaceWearRunsOfTwentyMetres)
{
    // A run of exactly 20 m inside the curve, and one that reaches the last frame before the end mark.
    Fill(PRM_PPR_IZN_EXT_LEFT, [](std::uint64_t i) { return (i >= 1100 && i <= 1120) || i >= 1279 ? 16.0 : 2.0; });
    const VCurve curve = PassportCurve();
    ASSERT_EQ(curve.GetExtWearParamCode(), PRM_PPR_IZN_EXT_LEFT);
    const std::vector<VExtWearStretch> fixed = curve.GetExtWearStats(*dataSet, PRM_PPR_IZN_EXT_LEFT, false);
    // Both runs are 20 m long and above 15 mm, but only the one that lasts to the end of the
    // frames is returned: 1279 to 1299.
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_FLOAT_EQ(fixed[0].threshold, 15);
    EXPECT_DOUBLE_EQ(fixed[0].start, 1279);
    EXPECT_DOUBLE_EQ(fixed[0].end, 1299);
    EXPECT_FLOAT_EQ(fixed[0].maxWear, 16);

    // Adaptive: wear of 3.4 mm opens runs for the thresholds 0, 1 and 2.
    Fill(PRM_PPR_IZN_EXT_LEFT, [](std::uint64_t i) { return i >= 1100 && i <= 1130 ? 3.4 : 0.0; });
    const std::vector<VExtWearStretch> adaptive = curve.GetExtWearStats(*dataSet, PRM_PPR_IZN_EXT_LEFT, true);
    ASSERT_EQ(adaptive.size(), 3u);
    EXPECT_FLOAT_EQ(adaptive[0].threshold, 0);
    EXPECT_FLOAT_EQ(adaptive[2].threshold, 2);
    EXPECT_DOUBLE_EQ(adaptive[2].start, 1100);
    // The channel of the other rail was not filled, so not even the lowest threshold opens a run.
    EXPECT_TRUE(curve.GetExtWearStats(*dataSet, PRM_PPR_IZN_EXT_RIGHT, true).empty());
}

TEST_F(CurveRide, CurveAttributes)
{
    const VCurve right = PassportCurve();
    const VCurve left = MakeMarkedCurve({{1000, 0}, {1050, -100}, {1250, -100}, {1300, 0}}, {});
    // The outer rail follows from the sign of the plan: left for a positive curve, right for a
    // negative one. A curve without marks is treated like a positive one.
    EXPECT_EQ(left.GetExtWearParamCode(), PRM_PPR_IZN_EXT_RIGHT);
    EXPECT_EQ(VCurve().GetExtWearParamCode(), PRM_PPR_IZN_EXT_LEFT);
    // The answer is -1 before the marks, 0 between them and 1 after, with the end mark at 1300
    // still inside. Without level marks, as for the left curve, any position asked here gives 0.
    EXPECT_EQ(right.GetFramePositionByPlanMarks(999), -1);
    EXPECT_EQ(right.GetFramePositionByPlanMarks(1300), 0);
    EXPECT_EQ(right.GetFramePositionByPlanMarks(1301), 1);
    EXPECT_EQ(left.GetFramePositionByLevelMarks(5), 0);
    EXPECT_TRUE(right.HasNoSavedMarks());
    EXPECT_EQ(right.GetWayCategory(*dataSet), dataSet->GetAprinfo().GetWayCategory(1000, 1300));
}

TEST_F(CurveRide, VertexAndTangentsOfASymmetricCurve)
{
    const VCurve curve = PassportCurve();
    EXPECT_TRUE(curve.IsInAprinfoRange(*dataSet));
    // The radius is 50000 / 100 = 500 m. The angle comes from the 200 m circle plus half of each
    // 50 m transition: 250 / 500 = 0.5, so half of it is 0.25.
    const double t1 = curve.GetTangentLength1(*dataSet);
    const double t2 = curve.GetTangentLength2(*dataSet);
    // R · tan(θ / 2) plus half a transition: 500 · tan(0.25) + 25 = 152.7 m.
    EXPECT_NEAR(t1, 152.7, 2);
    EXPECT_NEAR(t2, t1, 0.5);
    const VPlanePoint vertex = curve.GetVertex(*dataSet);
    EXPECT_FALSE(vertex.x == 0 && vertex.y == 0);
    EXPECT_DOUBLE_EQ(VCurve().GetTangentLength1(*dataSet), 0);
}

TEST_F(CurveRide, CopiedAndAssignedCurvesDropTheWearOversteps)
{
    VCurve curve = PassportCurve();
    curve.SetWearOverstepCache({WearOverstepAt(1100, 9)});
    const VCurve copy(curve);
    EXPECT_FALSE(copy.GetWearOverstepCache().has_value());
    VCurve assigned = PassportCurve();
    // The target has its own cache, which would no longer match the marks it receives.
    assigned.SetWearOverstepCache({WearOverstepAt(1100, 9)});
    assigned = PassportCurve();
    EXPECT_FALSE(assigned.GetWearOverstepCache().has_value());
}
