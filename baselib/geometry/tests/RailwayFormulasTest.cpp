/*
 * Checks the formulas against hand-worked values, against each other and at the limits where they
 * switch to a fixed result. The expected speeds and scores depend on the constants, class limits
 * and table in RailwayFormulas.cpp, so a change there must be followed here.
 */
#include "baselib/geometry/RailwayFormulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RailwayFormulas, UnbalancedAccelerationByRadiusAndByCurvatureAgree)
{
    EXPECT_NEAR(AnpByRadius(100, 500, 50), 10000.0 / 6500.0 - 0.305, 1e-12);
    EXPECT_NEAR(AnpByCurvature(100, 100, 50), AnpByRadius(100, 500, 50), 1e-12);
    // Curvature 0 is straight track, where only the cant term −0.0061 · 100 remains.
    EXPECT_NEAR(AnpByCurvature(120, 0, 100), -0.61, 1e-12);
}

TEST(RailwayFormulas, RiseRateIsPerSecondAtTheGivenSpeed)
{
    // 72 km/h is 20 m/s, so 30 m take 1.5 s and a rise of 0.3 gives 0.2 per second.
    EXPECT_NEAR(AnpRiseRate(72, 0.2, 0.5, 100, 130), 0.2, 1e-12);
    EXPECT_EQ(AnpRiseRate(72, 0.2, 0.5, 100, 100), 0.0);
    const double rise = AnpByCurvature(100, 100, 50) - AnpByCurvature(100, 0, 0);
    EXPECT_NEAR(AnpRiseRateByCurvature(100, 0, 100, 0, 50, 0, 50), rise * 100 / (50 * 3.6), 1e-12);
    EXPECT_EQ(AnpRiseRateByCurvature(100, 0, 100, 0, 50, 7, 7), 0.0);
}

TEST(RailwayFormulas, CurvatureAndRadiusConversions)
{
    EXPECT_EQ(CurvatureFromRadius(0.5), 50000);
    // A radius of exactly −1 is not beyond the bound, so the result is positive.
    EXPECT_EQ(CurvatureFromRadius(-1), 50000);
    EXPECT_EQ(CurvatureFromRadius(500), 100);
    EXPECT_EQ(CurvatureFromRadius(-500), -100);
    EXPECT_EQ(RadiusFromCurvature(100), 500);
    EXPECT_EQ(RadiusFromCurvature(0), std::numeric_limits<double>::max());
    EXPECT_TRUE(IsValidRadius(1));
    EXPECT_TRUE(IsValidRadius(49999.9));
    EXPECT_FALSE(IsValidRadius(0.99));
    EXPECT_FALSE(IsValidRadius(50000));
}

TEST(RailwayFormulas, SlopesAndScales)
{
    EXPECT_EQ(AbsSlope(1, 3, 2, 6), 0.5);
    EXPECT_EQ(AbsSlope(1, 3, 2, 2), 0.0);
    EXPECT_NEAR(ApplyScale07134(100), 71.34, 0.001);
    EXPECT_NEAR(ApplyScale07134(ApplyScale14017(12.5)), 12.5, 1e-12);
    EXPECT_EQ(KmhToMs(36), 10);
}

TEST(RailwayFormulas, RadiusFromSdmiAlignment)
{
    EXPECT_EQ(RadiusFromRichSdmi(0.5), 50000);
    EXPECT_EQ(RadiusFromRichSdmi(-0.99), 50000);
    // y is 0.1, and 5089.4 / 0.01 = 508940 outweighs the other terms under the root.
    EXPECT_NEAR(RadiusFromRichSdmi(100), 356.812128, 1e-6);
    EXPECT_NEAR(RadiusFromRichSdmi(-100), -356.812128, 1e-6);
    // With y = 5 the terms are 25, 319.57 and 203.576; half the root of their sum is about 11.706.
    EXPECT_NEAR(RadiusFromRichSdmi(5000), 11.706259, 1e-6);
}

TEST(RailwayFormulas, StraightInsertionSpeedIsAMultipleOfFive)
{
    // The braces fill VCurveEnd in its field order: turn sign, transition length, radius, ramp
    // slope.
    struct Case
    {
        VCurveEnd end1;
        VCurveEnd end2;
        double length;
        int speed;
    };
    // The first and third cases share c = 30000, from 60000 · 60000 / 120000 and 48000 · 80000 /
    // 128000, and differ in slope sum and length class. In the last two a zero length or radius
    // makes c 0, and the discriminant with it.
    const std::vector<Case> cases = {
        // v = 109.46 km/h before the rounding down to 5.
        {{1, 100, 600, 1.0}, {-1, 100, 600, 1.0}, 20, 105},
        // Short insertion between curves turning opposite ways: factor 0.6.
        {{1, 100, 600, 1.0}, {-1, 100, 600, 1.0}, 3, 110},
        {{1, 60, 800, 1.5}, {1, 80, 1000, 1.0}, 10, 105},
        // Steep ramps: no real root.
        {{1, 100, 600, 10.0}, {1, 100, 600, 10.0}, 20, -1},
        {{1, 0, 600, 1.0}, {1, 0, 600, 1.0}, 20, -1},
        {{1, 100, 0, 1.0}, {-1, 100, 0, 1.0}, 20, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(StraightInsertionSpeed(c.end1, c.end2, c.length), c.speed);
    }
}

TEST(RailwayFormulas, SpeedByQualityScoreInterpolatesTheTable)
{
    struct Case
    {
        double score;
        double speed;
    };
    // 0.42 and 1.14 lie halfway between table rows, so the speeds are the means (250 + 220) / 2
    // and (120 + 100) / 2. The values −5 and 1e300 reach the flat outer segments.
    const std::vector<Case> cases = {{-5, 250},  {0.2, 250},  {0.4, 250}, {0.42, 235}, {0.44, 220},
                                     {1.0, 120}, {1.14, 110}, {2.75, 15}, {3.0, 15},   {1e300, 15}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.score);
        EXPECT_NEAR(SpeedByQualityScore(c.score), c.speed, 1e-9);
    }
    // Comparisons with NaN are false, so the loop finds no segment.
    EXPECT_EQ(SpeedByQualityScore(std::nan("")), 0.0);
}

TEST(RailwayFormulas, MeanWeightedScores)
{
    EXPECT_EQ(MeanWeightedScore(1, 2, 3, 4, 0, 0, 0, 0), -1.0f);
    EXPECT_EQ(MeanWeightedScore2(1, 2, 3, 4, 0, 0, 0, 0), -1.0f);
    // With values and counts of 1 the first two terms make 2 / 2.1, the third 0.5 and the fourth
    // 1/3, divided by four counts.
    EXPECT_NEAR(MeanWeightedScore(1, 1, 1, 1, 1, 1, 1, 1), (0.5 + 1 / 3.0 + 2 / 2.1) / 4, 1e-6);
    EXPECT_NEAR(MeanWeightedScore2(1, 1, 1, 1, 1, 1, 1, 1), (1.0 + 2 / 2.1) / 4, 1e-6);
    // Only the fourth value counted: w4/3 against w4/2.
    EXPECT_NEAR(MeanWeightedScore(0, 0, 0, 0.9f, 0, 0, 0, 2), 0.3, 1e-6);
    // The count cancels out: 2 · 0.9 · 0.5 / 2 = 0.45.
    EXPECT_NEAR(MeanWeightedScore2(0, 0, 0, 0.9f, 0, 0, 0, 2), 0.45, 1e-6);
}
