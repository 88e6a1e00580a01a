#include "calclib/situation/VCurveCalc.h"

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/numeric/NumericFunctions.h"
#include "calclib/norms/AnpNorms.h"
#include "calclib/norms/TablelessNorms.h"
#include "calclib/norms/TapNorms.h"
#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

VSpeeds FreightOnly(VSpeedCategory category, std::int32_t speed)
{
    VSpeeds speeds;
    speeds.SetSpeed(category, speed);
    return speeds;
}

} // namespace

TEST(CurveCalcSpeeds, AverageWeightSpeedIsThreeQuartersOfTheFreightSpeedRoundedToFive)
{
    EXPECT_EQ(DeriveAverageWeightSpeed(FreightOnly(FreightCategory, 90)), VSpeed(70));
    EXPECT_EQ(DeriveAverageWeightSpeed(FreightOnly(FreightCategory, 100)), VSpeed(75));
    EXPECT_EQ(DeriveAverageWeightSpeed(FreightOnly(FreightCategory, 50)), VSpeed(40));
    EXPECT_EQ(DeriveAverageWeightSpeed(FreightOnly(FastFreight140Category, 120)), VSpeed(90));
    EXPECT_FALSE(DeriveAverageWeightSpeed(FreightOnly(PassengerCategory, 120)).IsSet());
    VSpeeds both = FreightOnly(FreightCategory, 80);
    both.SetSpeed(FastFreight120Category, 120);
    EXPECT_EQ(DeriveAverageWeightSpeed(both), VSpeed(90));
}

TEST_F(CurveRide, RangeRunsTenMetresBeyondTheOuterMarks)
{
    VCurve curve = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}},
                                   {{995, 0}, {1050, 100}, {1250, 100}, {1310, 0}});
    curve.GetCalc().BuildRange(*dataSet);
    EXPECT_EQ(curve.GetCalc().GetFirst(), 985u);
    EXPECT_EQ(curve.GetCalc().GetLast(), 1320u);

    VCurve planOnly = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}}, {});
    planOnly.GetCalc().BuildRange(*dataSet);
    EXPECT_EQ(planOnly.GetCalc().GetFirst(), 990u);
    EXPECT_EQ(planOnly.GetCalc().GetLast(), 1310u);

    VCurve empty;
    empty.GetCalc().BuildSpeeds(*dataSet, false);
    EXPECT_FALSE(empty.GetCalc().HasRange());
    EXPECT_TRUE(empty.GetCalc().GetSpeeds().empty());
}

TEST_F(CurveRide, PassportSpeedsFillEveryFrameAndSetTheBases)
{
    VCurve curve = PassportCurve();
    VCurveCalc& calc = curve.GetCalc();
    calc.BuildSpeeds(*dataSet, false);
    ASSERT_EQ(calc.GetSections().size(), 1u);
    EXPECT_EQ(calc.GetSections()[0].from, 0u);
    EXPECT_EQ(calc.GetSections()[0].to, calc.GetCount());
    EXPECT_TRUE(calc.GetCategories().contains(PassengerCategory));
    EXPECT_TRUE(calc.GetCategories().contains(AverageWeightCategory));
    for (std::int32_t v : calc.GetSpeeds().at(PassengerCategory))
        ASSERT_EQ(v, 120);
    for (std::int32_t v : calc.GetSpeeds().at(AverageWeightCategory))
        ASSERT_EQ(v, 60);
    EXPECT_DOUBLE_EQ(calc.GetAnpBase(), 50);
    EXPECT_DOUBLE_EQ(calc.GetPsiBase(), 30);
    EXPECT_DOUBLE_EQ(calc.GetRampBase(), 30);
    EXPECT_TRUE(curve.HasSpeedCategory(*dataSet, FreightCategory));
    EXPECT_FALSE(curve.HasSpeedCategory(*dataSet, 4));

    // A model curve is judged for its own speeds.
    VCurve model = PassportCurve(true);
    model.GetCalc().BuildSpeeds(*dataSet, true);
    EXPECT_EQ(model.GetCalc().GetSpeeds().at(PassengerCategory).front(), 100);
    EXPECT_EQ(model.GetCalc().GetSpeeds().at(AverageWeightCategory).front(), 60);
    EXPECT_DOUBLE_EQ(model.GetCalc().GetRampBase(), 35);
}

TEST_F(CurveRide, EqualNeighbouringPassportRecordsStayTwoSections)
{
    testkit::VSyntheticRide twoRecords = MakeRide();
    twoRecords.ClearPassport();
    twoRecords.SetKilometres(1, {1000, 1000, 1000});
    twoRecords.AddCurve({1000, 50, 200, 50, 500, 100, 1});
    twoRecords.AddSpeed({0, 1100, 120, 80});
    twoRecords.AddSpeed({1100, 3000, 120, 80});
    Open(twoRecords);
    VCurve curve = PassportCurve();
    curve.GetCalc().BuildSpeeds(*dataSet, false);
    // The stored speeds carry the derived average speed, the compared record speeds do not.
    ASSERT_EQ(curve.GetCalc().GetSections().size(), 2u);
    EXPECT_EQ(curve.GetCalc().GetSections()[1].from, 1100u - curve.GetCalc().GetFirst());
}

TEST_F(CurveRide, CurvatureAndElevationFollowTheSideOfTheCurve)
{
    VCurve right = PassportCurve();
    VCurveCalc& calc = right.GetCalc();
    calc.BuildRadius(*dataSet, false);
    calc.BuildLevel(*dataSet, false);
    const std::uint64_t middle = 1150 - calc.GetFirst();
    EXPECT_NEAR(calc.GetCurvature()[middle], 100, 1e-3);
    EXPECT_NEAR(calc.GetLevel()[middle], 100, 1e-3);
    EXPECT_NEAR(calc.GetCurvatureLow()[middle], 50, 1e-3);
    EXPECT_NEAR(calc.GetLevelLow()[middle], 50, 1e-3);
    EXPECT_NEAR(calc.GetRadius()[middle], 500, 1e-2);
    EXPECT_DOUBLE_EQ(calc.GetRadius()[0], 50000);

    // Under every other instruction the low-speed series are the same series.
    {
        const VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
        VCurve other = PassportCurve();
        other.GetCalc().BuildCurvature(*dataSet, false);
        other.GetCalc().BuildLevel(*dataSet, false);
        EXPECT_EQ(other.GetCalc().GetCurvature(), other.GetCalc().GetCurvatureLow());
        EXPECT_EQ(other.GetCalc().GetLevel(), other.GetCalc().GetLevelLow());
    }

    // Marks that sum to zero give a curve without a side: every series is zero.
    VCurve flat = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, -100}, {1300, 0}},
                                  {{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}});
    flat.GetCalc().BuildCurvature(*dataSet, false);
    flat.GetCalc().BuildLevel(*dataSet, false);
    for (double v : flat.GetCalc().GetCurvature())
        ASSERT_EQ(v, 0);
    for (double v : flat.GetCalc().GetLevel())
        ASSERT_EQ(v, 0);

    // A model curve takes its series from the marks.
    VCurve model = MakeMarkedCurve({{1000, 0}, {1050, 80}, {1250, 80}, {1300, 0}},
                                   {{1000, 0}, {1050, 60}, {1250, 60}, {1300, 0}}, true);
    model.GetCalc().BuildCurvature(*dataSet, true);
    model.GetCalc().BuildLevel(*dataSet, true);
    EXPECT_DOUBLE_EQ(model.GetCalc().GetCurvature()[middle], 80);
    EXPECT_DOUBLE_EQ(model.GetCalc().GetLevel()[middle], 60);
    EXPECT_DOUBLE_EQ(model.GetCalc().GetLevel()[1025 - model.GetCalc().GetFirst()], 30);
}

TEST_F(CurveRide, AnpAndItsAdmissibleSpeedOnTheCircle)
{
    VCurve curve = PassportCurve();
    VCurveCalc& calc = curve.GetCalc();
    calc.BuildAnpSpeeds(*dataSet, false);
    const std::uint64_t middle = 1150 - calc.GetFirst();
    EXPECT_NEAR(calc.GetAnp().at(PassengerCategory)[middle], AnpByCurvature(120, 50, 50), 1e-4);
    // Categories other than the high-speed ones see the low-speed series.
    EXPECT_NEAR(calc.GetAnp().at(AverageWeightCategory)[middle], AnpByCurvature(60, 50, 50), 1e-4);
    // The frame alone would admit 95 km/h under the norm with margin (0.9: V² · 100 / 650000 − 0.61 <= 0.9);
    // the mean over the circle under the plain norm 0.7 caps it at 90.
    ASSERT_DOUBLE_EQ(RoundToDigits(GetAnpNormWithMargin(PassengerCategory, 500), 2), 0.9);
    ASSERT_DOUBLE_EQ(RoundToDigits(GetAnpNorm(PassengerCategory, 500), 2), 0.7);
    EXPECT_EQ(calc.GetAnpSpeeds().at(PassengerCategory)[middle], 90);
    EXPECT_EQ(calc.FindSpeedForMeanAnp(*dataSet, PassengerCategory, 0.9, 0), 95);
    // Off the circle the frame's own search stands.
    EXPECT_EQ(calc.GetAnpSpeeds().at(PassengerCategory)[0], 250);
    // No passport speed of a category: -1.
    EXPECT_EQ(calc.GetAnpSpeeds().at(4)[middle], -1);
}

TEST_F(CurveRide, PsiOnTheTransitionAndNoneWhereTheWindowLeavesTheCurve)
{
    VCurve curve = PassportCurve();
    VCurveCalc& calc = curve.GetCalc();
    calc.BuildPsi(*dataSet, false);
    const std::uint64_t first = calc.GetFirst();
    // PSI base at 120 km/h is 30 m: the window runs from the last frame before x − 15 to the first after x + 15.
    const std::uint64_t x = 1025;
    const double a1 = AnpByCurvature(120, 2.0 * (x - 16 - 1000), 2.0 * (x - 16 - 1000));
    const double a2 = AnpByCurvature(120, 2.0 * (x + 16 - 1000), 2.0 * (x + 16 - 1000));
    EXPECT_NEAR(calc.GetPsi().at(PassengerCategory)[x - first], std::fabs((a2 - a1) * 120 / (32 * 3.6)), 1e-3);
    const std::int32_t v = calc.GetPsiSpeeds().at(PassengerCategory)[x - first];
    EXPECT_LT(v, 250);
    EXPECT_GT(v, 0);
    // 5 m inside the first mark the window reaches before the curve.
    EXPECT_EQ(calc.GetPsi().at(PassengerCategory)[1005 - first], 0);
    EXPECT_EQ(calc.GetPsiSpeeds().at(PassengerCategory)[1005 - first], 250);
    EXPECT_DOUBLE_EQ(GetPsiNorm(PassengerCategory), 0.6);
}

TEST_F(CurveRide, SlopesUseTheRampBaseInForce)
{
    VCurve curve = PassportCurve();
    VCurveCalc& calc = curve.GetCalc();
    // Before the speed table the base is 35 m.
    calc.BuildLevelSlope(*dataSet, false);
    EXPECT_NEAR(calc.GetLevelSlope()[1025 - calc.GetFirst()], 2.0, 1e-4);
    // Half a base before the end of the ramp the slope takes in the circle: 17.5 m of rise over 35 m.
    EXPECT_NEAR(calc.GetLevelSlope()[1050 - calc.GetFirst()], 18.0 * 2 / 36.0, 0.06);
    calc.BuildCurvatureSlope(*dataSet, false);
    EXPECT_NEAR(calc.GetCurvatureSlope()[1025 - calc.GetFirst()], 2.0, 1e-4);
    // Near the ends of the range the window does not fit.
    EXPECT_EQ(calc.GetLevelSlope()[0], 0);
}

TEST_F(CurveRide, RampSpeedsAndRampSpeedExcess)
{
    // 100 mm over 50 m: 2 mm/m, above the ramp norm of 120 km/h (1.4).
    VCurve steep = PassportCurve();
    steep.GetCalc().BuildRampSpeeds(*dataSet, false);
    const VCurveCalc& calc = steep.GetCalc();
    const std::uint64_t onRamp = 1025 - calc.GetFirst();
    ASSERT_NEAR(calc.GetLevelSlope()[onRamp], 2.0, 1e-4);
    EXPECT_EQ(GetSpeedByRamp(PassengerCategory, 2.0), 80);
    EXPECT_EQ(GetSpeedByRampRpr(PassengerCategory, 1.4), 120);
    // Over the ramp the speed of its steepest slope stands; the steepest slope here is the ramp's own.
    EXPECT_EQ(calc.GetRampSpeeds().at(PassengerCategory)[onRamp], 80);
    EXPECT_EQ(calc.GetRampSpeedsRpr().at(PassengerCategory)[onRamp], 80);
    EXPECT_FALSE(calc.GetRampSpeeds().contains(4));
    EXPECT_TRUE(steep.HasRampSpeedExcess(*dataSet, false, 0));
    EXPECT_TRUE(steep.HasRampSpeedExcess(*dataSet, true, 1));

    // 40 mm over 50 m: 0.8 mm/m is within every norm of 120 km/h.
    testkit::VSyntheticRide gentleRide = MakeRide();
    gentleRide.ClearPassport();
    gentleRide.SetKilometres(1, {1000, 1000, 1000});
    gentleRide.AddCurve({1000, 50, 200, 50, 500, 40, 1});
    gentleRide.AddSpeed({0, 3000, 120, 80});
    Open(gentleRide);
    VCurve gentle = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}},
                                    {{1000, 0}, {1050, 40}, {1250, 40}, {1300, 0}});
    EXPECT_FALSE(gentle.HasRampSpeedExcess(*dataSet, false, 0));
    EXPECT_FALSE(gentle.HasRampSpeedExcess(*dataSet, true, 1));
}

TEST_F(CurveRide, MarkChangesResetTheSeriesAndCopiesKeepThem)
{
    VCurve curve = PassportCurve();
    curve.GetCalc().BuildAnp(*dataSet, false);
    ASSERT_FALSE(curve.GetCalc().GetAnp().empty());

    VCurve copy(curve);
    EXPECT_EQ(copy.GetCalc().GetAnp(), curve.GetCalc().GetAnp());
    // The copy's calculator works on the copy's marks.
    copy.AddPlanMark(1400, 0);
    EXPECT_TRUE(copy.GetCalc().GetAnp().empty());
    EXPECT_FALSE(curve.GetCalc().GetAnp().empty());

    VCurve assigned;
    assigned = curve;
    EXPECT_EQ(assigned.GetCalc().GetCurvature(), curve.GetCalc().GetCurvature());
    EXPECT_TRUE(assigned.RemoveLevelMark(3));
    EXPECT_TRUE(assigned.GetCalc().GetCurvature().empty());
    EXPECT_FALSE(assigned.RemoveLevelMark(3));
    EXPECT_FALSE(assigned.RemovePlanMark(4));
    EXPECT_TRUE(assigned.RemovePlanMark(0));
    EXPECT_EQ(assigned.GetPlanMarks().front().index, 1050u);
}
