/*
 * Checks the speeds a curve yields from its elevation, passport sections, marks, ramp norms and
 * wear oversteps. The fixture's ride has a frame every metre, so a mark's index is also its
 * coordinate in metres. Calling Open again replaces the data set, and a curve is evaluated against
 * the ride opened last. Wear limits reach a curve through its overstep cache, and the rule for
 * initial speeds comes from the shared calculation options.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/situation/VCurveTables.h"
#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

// Passenger 120 throughout; freight 80 before 1100 m and 90 after.
testkit::VSyntheticRide FreightChange()
{
    // The freight change at 1100 m falls inside the circular span 1050 ... 1250 m, so the circle
    // meets both freight 80 and freight 90.
    return FreightChangeRide({1000, 50, 200, 50, 500, 100, 1});
}

} // namespace

TEST_F(CurveRide, SpeedsByElevation)
{
    // R 600 without elevation: sqrt(13 · 600 · 0.3) = 48.4.
    const double curvature = 50000.0 / 600;
    const VCurve flat = MakeMarkedCurve({{1000, 0}, {1050, curvature}, {1250, curvature}, {1300, 0}},
                                        {{1000, 0}, {1050, 0}, {1250, 0}, {1300, 0}}, true);
    EXPECT_EQ(flat.GetMaxSpeedByLevel(*dataSet, -1), 48);
    // Without elevation the least speed would need the root of a negative number, 0 − 0.3 under
    // the root, and the result is -1.
    EXPECT_EQ(flat.GetMinSpeedByLevel(*dataSet, -1), -1);
    // R 500 with 100 mm: sqrt(13 · 500 · 0.31) = 44.9 and sqrt(13 · 500 · 0.91) = 76.9.
    const VCurve model = PassportCurve(true);
    // 100 mm contribute 0.61 under the root, less 0.3 for the least speed and plus 0.3 for the
    // greatest. Results go to the nearest whole number.
    EXPECT_EQ(model.GetMinSpeedByLevel(*dataSet, -1), 45);
    EXPECT_EQ(model.GetMaxSpeedByLevel(*dataSet, -1), 77);
}

TEST_F(CurveRide, InitialSpeedsComeFromThePassportOfTheCircularSpan)
{
    Open(FreightChange());
    VCalcOptions::SetInitialized();
    VCurve curve = PassportCurve();
    curve.SetInitialSpeeds(*dataSet);
    EXPECT_EQ(curve.GetSpeed(PassengerCategory), VSpeed(120));
    // The circle meets freight 80 and 90, and the default setting takes the lower. The average
    // weight speed follows from it: 0.75 · 80 = 60.
    EXPECT_EQ(curve.GetSpeed(FreightCategory), VSpeed(80));
    EXPECT_EQ(curve.GetSpeed(AverageWeightCategory), VSpeed(60));
    VCalcOptions::Instance().GetVar(L"INITIAL_SPEEDS").SetValue(L"максимальная на кривой");
    // The speeds are stored in the curve, so the changed option shows after a second call. It is
    // reset at once because the options instance is shared with other tests.
    curve.SetInitialSpeeds(*dataSet);
    VCalcOptions::Instance().GetVar(L"INITIAL_SPEEDS").ResetToDefault();
    EXPECT_EQ(curve.GetSpeed(FreightCategory), VSpeed(90));
    // 0.75 · 90 = 67.5 rounds to 70.
    EXPECT_EQ(curve.GetSpeed(AverageWeightCategory), VSpeed(70));
}

TEST_F(CurveRide, PassportAreasSplitWhereThePartnerSpeedChanges)
{
    const VCurve one = PassportCurve();
    const VCurveSpeedAreas single = one.GetSpeedAreas(*dataSet, PassengerCategory, -1);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].speed, 120);
    EXPECT_DOUBLE_EQ(single[0].start, 1000);
    EXPECT_DOUBLE_EQ(single[0].end, 1300);
    const VCurveSpeedAreas anp = one.GetSpeedAreasAnp(*dataSet, PassengerCategory, -1);
    ASSERT_EQ(anp.size(), 1u);
    EXPECT_EQ(anp[0].speed, 90);
    // Both transitions change the elevation by 100 mm over 50 m, a slope of 2 mm/m, so ramps 0 and
    // 1 admit the same speed.
    EXPECT_EQ(one.GetSpeedAreasRamp(*dataSet, PassengerCategory, 0, -1).at(0).speed, 80);
    EXPECT_EQ(one.GetSpeedAreasRamp(*dataSet, PassengerCategory, 1, -1).at(0).speed, 80);
    EXPECT_LT(one.GetSpeedAreasPsi(*dataSet, PassengerCategory, -1).at(0).speed, 120);
    EXPECT_TRUE(one.HasSpeedArea(*dataSet, PassengerCategory, -1));
    EXPECT_FALSE(one.HasSpeedArea(*dataSet, 4, -1));
    EXPECT_EQ(one.GetFastestCategory(*dataSet), PassengerCategory);
    EXPECT_EQ(one.GetSectionSpeedAreas(*dataSet, -1).size(), 1u);

    Open(FreightChange());
    const VCurve split = PassportCurve();
    const VCurveSpeedAreas passenger = split.GetSpeedAreas(*dataSet, PassengerCategory, -1);
    // The passenger speed is 120 on both sides, yet the area is cut where freight goes from 80 to
    // 90. The two areas share the coordinate 1100.
    ASSERT_EQ(passenger.size(), 2u);
    EXPECT_DOUBLE_EQ(passenger[0].end, 1100);
    EXPECT_DOUBLE_EQ(passenger[1].start, 1100);
    const VCurveSpeedAreas sections = split.GetSectionSpeedAreas(*dataSet, -1);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].speed, 120);
}

TEST_F(CurveRide, ModelAreasTakeTheLeastSpeedOfTheMarkIntervals)
{
    const VCurve model = PassportCurve(true);
    const VCurveSpeedAreas anp = model.GetSpeedAreasAnp(*dataSet, PassengerCategory, -1);
    ASSERT_EQ(anp.size(), 1u);
    // Interval 1 is the circle between marks 1 and 2; its speed holds for the whole area,
    // transitions included.
    EXPECT_EQ(anp[0].speed, model.GetModelSpeedByAnp(*dataSet, 1, PassengerCategory));
    EXPECT_EQ(model.GetSpeedAreasRamp(*dataSet, PassengerCategory, 0, -1).at(0).speed,
              GetSpeedByRamp(PassengerCategory, 2.0));
}

TEST(CurveSpeeds, RampSlopeThatNoSpeedSatisfiesGivesZero)
{
    EXPECT_EQ(GetSpeedByRamp(PassengerCategory, 100), 0);
    // The freight column of the ramp norms ends at 90 km/h.
    EXPECT_EQ(GetSpeedByRampRpr(FreightCategory, 0.5), 90);
    EXPECT_EQ(GetSpeedByRamp(PassengerCategory, 0.5), 250);
}

TEST_F(CurveRide, PicketLimitFlags)
{
    const std::vector<VPicketSpeedLimits> pickets = PassportCurve().GetPicketSpeedLimits(*dataSet);
    ASSERT_EQ(pickets.size(), 3u);
    // Picket 1100 ... 1200 m lies wholly in the circle and is limited by unbalanced acceleration;
    // picket 1000 ... 1100 m holds the first transition and is limited by its ramp.
    EXPECT_TRUE(pickets[1].IsLimitedAnp(PassengerCategory));
    EXPECT_TRUE(pickets[0].IsLimitedRamp(PassengerCategory));
    EXPECT_TRUE(pickets[1].IsLimited(PassengerCategory));
    EXPECT_FALSE(pickets[1].IsLimited(4));
}

namespace
{

// A wear overstep that restricts the speeds at its coordinate.
class VRestrictingOverstep : public VBasicOverstep
{
public:
    VRestrictingOverstep(double at, const VSpeeds& passport, const VSpeeds& restriction)
    {
        coord = at;
        speeds = passport;
        restrictionSpeeds = restriction;
    }
};

VBasicOverstepPtr Restricting(double at, std::int32_t passenger, std::int32_t freight)
{
    VSpeeds passport;
    passport.SetSpeed(PassengerCategory, 120);
    passport.SetSpeed(FreightCategory, 80);
    VSpeeds restriction;
    restriction.SetSpeed(PassengerCategory, passenger);
    restriction.SetSpeed(FreightCategory, freight);
    return boost::make_shared<VRestrictingOverstep>(at, passport, restriction);
}

} // namespace

TEST_F(CurveRide, AreasLoweredByTheMostRestrictingWearOverstep)
{
    VCurve curve = PassportCurve();
    EXPECT_EQ(curve.GetSpeedAreasByWear(*dataSet, PassengerCategory, -1),
              curve.GetSpeedAreas(*dataSet, PassengerCategory, -1));
    curve.SetWearOverstepCache({Restricting(1150, 100, 70), Restricting(1200, 60, 60), Restricting(1300, 25, 25)});
    // Inside 1000 ... 1300 m the oversteps allow 100 and 60, and the lower wins. The 25 at 1300 m
    // would win if the end were included.
    const VCurveSpeedAreas lowered = curve.GetSpeedAreasByWear(*dataSet, PassengerCategory, -1);
    ASSERT_EQ(lowered.size(), 1u);
    // The overstep at the area's end coordinate does not count.
    EXPECT_EQ(lowered[0].speed, 60);
    // The section area is not clipped to the curve: it runs over the calculator's range, 10 m beyond the marks.
    EXPECT_EQ(curve.GetSectionAreasByWear(*dataSet, -1).at(0).speed, 25);
}
