#include <gtest/gtest.h>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/numeric/NumericFunctions.h"
#include "calclib/norms/AnpNorms.h"
#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

VSpeeds Speeds(std::int32_t passenger, std::int32_t freight, std::int32_t average)
{
    VSpeeds speeds;
    speeds.SetSpeed(PassengerCategory, passenger);
    speeds.SetSpeed(FreightCategory, freight);
    speeds.SetSpeed(AverageWeightCategory, average);
    return speeds;
}

} // namespace

TEST_F(CurveRide, MeanAndGreatestAnpOfTheCircle)
{
    const VCurve curve = PassportCurve();
    // The passenger category is judged on the low-speed series of ЦДИ-436/р (half the passport here).
    EXPECT_DOUBLE_EQ(curve.GetMeanAnp(*dataSet, PassengerCategory, -1), RoundToDigits(AnpByCurvature(120, 50, 50), 2));
    double position = 0;
    EXPECT_DOUBLE_EQ(curve.GetMaxAnp(*dataSet, &position, PassengerCategory, -1),
                     RoundToDigits(AnpByCurvature(120, 50, 50), 2));
    // Equal values over the circle: the first one stands.
    EXPECT_DOUBLE_EQ(position, 1050);
    EXPECT_DOUBLE_EQ(curve.GetMarkAnpDelta(*dataSet, PassengerCategory, 1), 0);
    EXPECT_DOUBLE_EQ(curve.GetMarkAnpDelta(*dataSet, 4, 1), 0);
    EXPECT_GT(curve.GetMaxPsi(*dataSet, &position, PassengerCategory, -1), 0);
    EXPECT_GT(position, 1000);
    EXPECT_LT(position, 1300);
    EXPECT_EQ(curve.GetAnpSeries(*dataSet, PassengerCategory).size(), 321u);
    EXPECT_EQ(curve.GetCalcFirstFrame(*dataSet), 990u);
    EXPECT_EQ(curve.GetExperimentalVkr(*dataSet, 0.699, -1), 90);
}

TEST_F(CurveRide, NoPassportSpeedOfTheCategoryGivesNoAcceleration)
{
    testkit::VSyntheticRide freight = MakeRide();
    freight.ClearPassport();
    freight.SetKilometres(1, {1000, 1000, 1000});
    freight.AddCurve({1000, 50, 200, 50, 500, 100, 1});
    freight.AddSpeed({0, 3000, -1, 80});
    Open(freight);
    const VCurve curve = PassportCurve();
    EXPECT_DOUBLE_EQ(curve.GetMeanAnp(*dataSet, PassengerCategory, -1), 0);
    double position = -1;
    EXPECT_DOUBLE_EQ(curve.GetMaxAnp(*dataSet, &position, PassengerCategory, -1), 0);
    EXPECT_DOUBLE_EQ(position, 990);
    EXPECT_NE(curve.GetMeanAnp(*dataSet, FreightCategory, -1), 0);
}

TEST_F(CurveRide, ModelAccelerationFromTheMarks)
{
    VCurve model = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}},
                                   {{1000, 0}, {1060, 100}, {1240, 100}, {1300, 0}}, true);
    const std::vector<VCurveAnpPoint> points = model.GetModelAnpPoints(*dataSet, 0, 100);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].index, 1000u);
    EXPECT_EQ(points[2].index, 1050u);
    EXPECT_EQ(points[3].index, 1060u);
    // At plan mark 1 the elevation of the level marks is 5/6 of the way up.
    EXPECT_NEAR(points[2].value, AnpByCurvature(100, 100, 100.0 * 50 / 60), 1e-9);
    EXPECT_NEAR(points[3].value, AnpByCurvature(100, 100, 100), 1e-9);
    EXPECT_DOUBLE_EQ(model.GetModelAnp(*dataSet, 0, 100), RoundToDigits(AnpByCurvature(100, 100, 100.0 * 50 / 60), 2));
    EXPECT_DOUBLE_EQ(model.GetModelAnpMismatch(*dataSet, 1, 100), RoundToDigits(0.0061 * (100 - 100.0 * 50 / 60), 2));
    EXPECT_TRUE(model.GetModelAnpPoints(*dataSet, 0, UnsetSpeed).empty());
    EXPECT_EQ(model.GetModelAnpMismatchPair(*dataSet, 0, 4), std::make_pair(0.0, 0.0));
    EXPECT_EQ(model.GetModelAnpAtMarks(*dataSet, PassengerCategory).size(), 8u);
    EXPECT_GT(model.GetModelPsi(*dataSet, 0, 100), 0);
    EXPECT_DOUBLE_EQ(model.GetMaxPsi(*dataSet, nullptr, PassengerCategory, -1),
                     std::max({model.GetModelPsi(*dataSet, 0, 100), model.GetModelPsi(*dataSet, 1, 100),
                               model.GetModelPsi(*dataSet, 2, 100)}));
    // The circle at the model's own 100 km/h is worst at the plan marks, where the elevation is still 83.3 mm.
    EXPECT_DOUBLE_EQ(model.GetMeanAnp(*dataSet, PassengerCategory, -1), 1.03);
    // 0.7 on R 500 there: V² · 100 / 650000 − 0.508 <= 0.7 up to 88.6 km/h.
    EXPECT_EQ(model.GetModelSpeedByAnp(*dataSet, 1, PassengerCategory), 85);
    EXPECT_EQ(model.GetModelSpeedByRamp(*dataSet, 0, PassengerCategory), GetSpeedByRamp(PassengerCategory, 100.0 / 60));
    EXPECT_DOUBLE_EQ(model.GetMinAnpNorm(PassengerCategory, -1), GetAnpNorm(PassengerCategory, 500));
}

TEST_F(CurveRide, OptimalElevationKeepsToTheCandidates)
{
    // 60 km/h on R 500 balances at 90.8 mm: 90 is the nearer candidate.
    const VOptimalLevel r500 = FindOptimalLevelForRadius(500, Speeds(120, 80, 60), false);
    EXPECT_TRUE(r500.valid);
    EXPECT_DOUBLE_EQ(r500.level, 90);
    // On R 5000 the balance lies at 9.1 mm, between candidates: 15 is nearer than 0 and 5 or 10 never come.
    EXPECT_DOUBLE_EQ(FindOptimalLevelForRadius(5000, Speeds(120, 80, 60), false).level, 15);
    // 120 km/h on R 500 breaks the passenger norm at every elevation.
    EXPECT_FALSE(FindOptimalLevelForRadius(500, Speeds(120, 80, 60), true).valid);

    const VCurve curve = PassportCurve();
    // Without the speed table every candidate scores 0 and the first one stands.
    const VOptimalLevel unbuilt = curve.GetOptimalLevel(*dataSet, 0, true);
    EXPECT_TRUE(unbuilt.valid);
    EXPECT_DOUBLE_EQ(unbuilt.level, -150);
    curve.GetCalc().BuildSpeeds(*dataSet, false);
    const VOptimalLevel built = curve.GetOptimalLevel(*dataSet, 0, false);
    EXPECT_TRUE(built.valid);
    EXPECT_DOUBLE_EQ(built.level, 90);
    EXPECT_DOUBLE_EQ(built.anp, RoundToDigits(std::fabs(AnpByRadius(60, 500, 90)), 2));
    EXPECT_FALSE(curve.GetOptimalLevel(*dataSet, 0, true).valid);
}

TEST_F(CurveRide, ComfortIndexNeedsTheLateralAccelerationAndRoll)
{
    const VCurve curve = PassportCurve();
    // This ride has neither channel.
    EXPECT_DOUBLE_EQ(curve.GetComfortIndex(*dataSet, 1), 0);
    // A steady lateral acceleration of 0.5 m/s² and no roll: 0.2854 · 0.5 − 0.111 = 0.0317.
    Fill(PRM_USK_HOR, [](std::uint64_t) { return 0.5; });
    Fill(PRM_KREN, [](std::uint64_t) { return 0.0; });
    EXPECT_NEAR(curve.GetComfortIndex(*dataSet, 1), 3.17, 0.01);
}
