// Speed areas of a curve at the borders of the passport speed sections.

#include <gtest/gtest.h>

#include "calclib/situation/tests/CurveRideFixture.h"

TEST_F(CurveRide, ASectionThatOnlyTouchesTheCurveAddsNoArea)
{
    // Freight 80 before 1100 m and 90 after.
    Open(FreightChangeRide({900, 50, 100, 50, 500, 100, 1}));
    // The curve ends on the frame where the second section begins.
    const VCurve curve =
        MakeMarkedCurve({{900, 0}, {950, 100}, {1050, 100}, {1100, 0}}, {{900, 0}, {950, 100}, {1050, 100}, {1100, 0}});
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
