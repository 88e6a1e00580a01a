/*
 * Compares distances, angle parts and texts with values that can be worked out by hand. Both signs
 * are tried, because the parts ignore the sign and the texts must show it.
 */
#include "baselib/geometry/Geodesy.h"
#include "baselib/numeric/NumericFunctions.h"

#include <gtest/gtest.h>

namespace
{
// Takes fractional degrees, which the whole-number parameters of DegMinSecToRadians cannot
// express.
double Degrees(double degrees)
{
    return degrees * PI / 180.0;
}
} // namespace

TEST(Geodesy, OneMinuteOfLatitudeIsANauticalMile)
{
    const double minute = DegMinSecToRadians(0, 1, 0);
    // Half the diameter times π/10800 is about 1852.2 m.
    EXPECT_NEAR(GeoDistance(Degrees(55), Degrees(37), Degrees(55) + minute, Degrees(37)), 1852.2, 0.1);
    EXPECT_EQ(GeoDistance(1.0, 0.5, 1.0, 0.5), 0.0);
    // Along the equator one degree of longitude is a degree of the great circle too.
    EXPECT_NEAR(GeoDistance(0, 0, 0, Degrees(1)), 12734889.314245 / 2 * Degrees(1), 1e-6);
}

TEST(Geodesy, AngleParts)
{
    const double angle = DegMinSecToRadians(55, 45, 36);
    EXPECT_NEAR(RadToDeg(angle), 55.76, 1e-12);
    EXPECT_EQ(RadToWholeDegrees(angle), 55);
    EXPECT_EQ(RadToArcMinutes(angle), 45);
    // The fraction left after two subtractions carries a magnified rounding error, hence a wider
    // tolerance than for the degrees.
    EXPECT_NEAR(RadToArcSeconds(angle), 36, 1e-6);
    EXPECT_EQ(RadToWholeDegrees(-angle), 55);
    EXPECT_EQ(RadToArcMinutes(-angle), 45);
}

TEST(Geodesy, CoordinateTexts)
{
    const double angle = Degrees(55 + 4.0 / 60 + 12.5 / 3600);
    EXPECT_EQ(LatitudeText(angle), L"55°04'12.500\"N");
    EXPECT_EQ(LatitudeText(-angle), L"55°04'12.500\"S");
    EXPECT_EQ(LongitudeText(angle), L"55°04'12.500\"E");
    EXPECT_EQ(LongitudeText(-angle), L"55°04'12.500\"W");
    EXPECT_EQ(LatitudeText(0), L"0°00'0.000\"N");
}

TEST(Geodesy, AngleTexts)
{
    EXPECT_EQ(AngleText(Degrees(12 + 3.0 / 60 + 4.5 / 3600)), L"12°3'4.5\"");
    EXPECT_EQ(AngleText(-Degrees(12 + 3.0 / 60 + 4.5 / 3600)), L"-12°3'4.5\"");
    EXPECT_EQ(AngleTextShort(0), L"");
    // The zero minutes are dropped and 4.5 seconds are cut to 4, not rounded to 5.
    EXPECT_EQ(AngleTextShort(Degrees(12 + 4.5 / 3600)), L"12°4\"");
    EXPECT_EQ(AngleTextShort(-Degrees((30 + 15.5 / 60) / 60)), L"-30'15\"");
    EXPECT_EQ(AngleTextShort(Degrees(2)), L"2°");
    // The extra 0.2 seconds hold the value above 30 minutes, where a tiny rounding error downwards
    // would give 29; they do not show in the text themselves.
    EXPECT_EQ(AngleTextShort(Degrees(2.5 + 0.2 / 3600)), L"2°30'");
}
