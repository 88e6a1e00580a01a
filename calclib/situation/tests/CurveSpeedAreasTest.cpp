// Speed areas of a curve at the borders of the passport speed sections.

#include <gtest/gtest.h>

#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

// Passenger 120 throughout; freight 80 before 1100 m and 90 after.
testkit::VSyntheticRide FreightChangeAt1100()
{
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetStep(1.0);
    ride.SetKilometres(1, {1000, 1000, 1000});
    ride.AddCurve({900, 50, 100, 50, 500, 100, 1});
    ride.AddSpeed({0, 1100, 120, 80});
    ride.AddSpeed({1100, 3000, 120, 90});
    return ride;
}

} // namespace

TEST_F(CurveRide, ASectionThatOnlyTouchesTheCurveAddsNoArea)
{
    Open(FreightChangeAt1100());
    // The curve ends on the frame where the second section begins.
    const VCurve curve = MakeMarkedCurve({{900, 0}, {950, 100}, {1050, 100}, {1100, 0}},
                                         {{900, 0}, {950, 100}, {1050, 100}, {1100, 0}});
    for (const VCurveSpeedAreas& areas :
         {curve.GetSpeedAreas(*dataSet, PassengerCategory, -1), curve.GetSpeedAreasAnp(*dataSet, FreightCategory, -1)})
    {
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_DOUBLE_EQ(areas[0].start, 900);
        EXPECT_DOUBLE_EQ(areas[0].end, 1100);
    }
    EXPECT_EQ(curve.GetSpeedAreas(*dataSet, PassengerCategory, -1)[0].speed, 120);
    // A section area ends on the section's last frame.
    const VCurveSpeedAreas sections = curve.GetSectionSpeedAreas(*dataSet, -1);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_DOUBLE_EQ(sections[0].end, 1099);
}
