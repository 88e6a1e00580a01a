#include <gtest/gtest.h>

#include <cmath>

#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

// A bump of the amplitude over 1140 ... 1160 m, on top of the passport.
double Bump(std::uint64_t i, double amplitude)
{
    return i >= 1140 && i < 1160 ? amplitude : 0.0;
}

} // namespace

TEST_F(CurveRide, RegularCurveScoresNothing)
{
    const VCurve curve = PassportCurve();
    EXPECT_NEAR(curve.GetScoreAnp(*dataSet), 0, 1e-6);
    EXPECT_NEAR(curve.GetScorePlan(*dataSet), 0, 1e-6);
    EXPECT_FLOAT_EQ(curve.GetScoreLevel(*dataSet), 0);
    EXPECT_FLOAT_EQ(curve.GetScoreCoord(*dataSet), 0);
    EXPECT_NEAR(curve.GetEstimate(*dataSet), 0, 1e-6);
    EXPECT_EQ(curve.GetDegreeLevel(*dataSet), 0);
}

TEST_F(CurveRide, ElevationAndCoordinateComponents)
{
    Fill(PRM_AWMA_LEVEL, [this](std::uint64_t i) { return ride.PassportLevel(ride.GetCoord(i)) + Bump(i, 25); });
    Fill(PRM_MID_LEVEL, [this](std::uint64_t i) { return ride.PassportLevel(ride.GetCoord(i)) + Bump(i, 25); });
    // Level marks 10 m off the plan marks at both ends.
    const std::vector<VCurveMark> plan{{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}};
    const std::vector<VCurveMark> level{{990, 0}, {1050, 100}, {1250, 100}, {1310, 0}};
    const VCurve curve = MakeMarkedCurve(plan, level);
    EXPECT_FLOAT_EQ(curve.GetScoreLevel(*dataSet), 2.5f);
    EXPECT_FLOAT_EQ(curve.GetScoreCoord(*dataSet), 0.5f);
    // ЦДИ-436/р: 0.5 · level + plan + 0.3 · coord; the level degree 1 above 2.
    EXPECT_NEAR(curve.GetEstimate(*dataSet), 0.5 * 2.5 + curve.GetScorePlan(*dataSet) + 0.3 * 0.5, 1e-5);
    EXPECT_EQ(curve.GetDegreeLevel(*dataSet), 1);
    EXPECT_EQ(curve.GetDegreeCoord(*dataSet), 0);

    // Under ЦП-617 the same component is of degree 2 and the estimate weighs it by a quarter.
    const VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    const VCurve kaz = MakeMarkedCurve(plan, level);
    EXPECT_EQ(kaz.GetDegreeLevel(*dataSet), 2);
    EXPECT_NEAR(kaz.GetEstimate(*dataSet),
                0.5 * kaz.GetScorePlan(*dataSet) + kaz.GetScoreAnp(*dataSet) + 0.25 * 2.5 + 0.2 * 0.5, 1e-5);
}

TEST_F(CurveRide, ElevationWithinOneMillimetreIsSkipped)
{
    const VCurve flat =
        MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}}, {{1500, 0}, {1550, 0}, {1750, 0}, {1800, 0}});
    EXPECT_FLOAT_EQ(flat.GetScoreLevel(*dataSet), 0);
}

TEST_F(CurveRide, AnpComponentIsSharedOutOverTheSpeedSections)
{
    const auto curvature = [this](std::uint64_t i)
    { return 0.5 * ride.PassportCurvature(ride.GetCoord(i)) + Bump(i, 10); };
    Fill(PRM_AWMA_CURV_LOW, curvature);
    const VCurve single = PassportCurve();
    const float one = single.GetScoreAnp(*dataSet);
    EXPECT_GT(one, 0);
    ASSERT_EQ(single.GetCalc().GetSections().size(), 1u);
    // Two passport records of the same speeds make two sections.
    testkit::VSyntheticRide two = MakeRide();
    two.ClearPassport();
    two.SetKilometres(1, {1000, 1000, 1000});
    two.AddCurve({1000, 50, 200, 50, 500, 100, 1});
    two.AddSpeed({0, 1100, 120, 80});
    two.AddSpeed({1100, 3000, 120, 80});
    Open(two);
    Fill(PRM_AWMA_CURV_LOW, curvature);
    const VCurve curve = PassportCurve();
    curve.GetCalc().BuildSpeeds(*dataSet, false);
    ASSERT_EQ(curve.GetCalc().GetSections().size(), 2u);
    EXPECT_FLOAT_EQ(curve.GetScoreAnp(*dataSet), one / 2);
}

TEST_F(CurveRide, PlanComponentWeighsTheRadiusSpread)
{
    // The curvature rises by a tenth over part of the circle: the smallest radius estimate drops.
    Fill(PRM_AWMA_CURV, [this](std::uint64_t i) { return ride.PassportCurvature(ride.GetCoord(i)) + Bump(i, 10); });
    const VCurve curve = PassportCurve();
    const double expected = curve.GetMaxRadius(*dataSet, 0) / curve.GetMinRadius(*dataSet, 0) - 1;
    EXPECT_GT(expected, 0.05);
    EXPECT_NEAR(curve.GetScorePlan(*dataSet), expected, 1e-6);
}
