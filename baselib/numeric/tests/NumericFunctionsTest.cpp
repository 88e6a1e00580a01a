/*
 * Pins the numeric helpers to worked results, mostly at the places where they change behaviour:
 * ties, negative numbers, zero denominators and cut-off values. Rounding to digits is also
 * compared with a plain formula over a grid of values and digit counts.
 */
#include "baselib/numeric/NumericFunctions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

TEST(NumericFunctions, Rounding)
{
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    // Ties go towards positive infinity, not away from zero: floor(-2.5 + 0.5) is -2.
    EXPECT_EQ(RoundHalfUp(-2.5), -2);
    EXPECT_DOUBLE_EQ(RoundToDigits(2.346, 2), 2.35);
    // A digit count of -1 means no rounding, so the value comes back unchanged.
    EXPECT_EQ(RoundToDigits(2.346, -1), 2.346);
    EXPECT_EQ(RoundToDigits(2.5, 0), 3);
    EXPECT_EQ(RoundToStep(7.4, 5), 5);
    EXPECT_EQ(RoundToStep(7.5, 5), 10);
    EXPECT_EQ(FloorToStep(9.9, 5), 5);
    // Flooring goes down to the next multiple, not towards zero, hence -5 rather than 0.
    EXPECT_EQ(FloorToStep(-0.1, 5), -5);
}

// The rounding takes its scale from a table of powers of ten; it must give bit for bit what the scale from
// std::pow gives, for every digit count and awkward value.
TEST(NumericFunctions, RoundToDigitsMatchesPowerScale)
{
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             2.5,
                             -2.5,
                             0.125,
                             -0.125,
                             1.005,
                             2.675,
                             -2.675,
                             0.285,
                             1.0 / 3,
                             -2.0 / 3,
                             2.994,
                             3.0049999999999999,
                             123456.789,
                             -987654.3215,
                             1e15 + 0.5,
                             4503599627370495.5,
                             1e300,
                             -1e300,
                             1e-300,
                             -4.9e-324,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    // 10^22 is the largest power of ten a double holds exactly, so 21, 22 and 23 straddle that
    // limit. At 400 the scale is infinite and finite values come out as NaN.
    const int digitCounts[] = {-4, -2, -1, 0, 1, 2, 3, 6, 15, 16, 21, 22, 23, 30, 400};
    for (int digits : digitCounts)
        for (double x : values)
        {
            const double scale = std::pow(10.0, digits);
            const double plain = digits == -1 ? x : std::floor(x * scale + 0.5) / scale;
            // Comparing bits lets NaN match itself and tells the zeros apart: -0.0 stays -0.0 at
            // -1 digits but becomes 0.0 at 0 digits, because 0.5 is added before the floor.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(RoundToDigits(x, digits)))
                << x << " to " << digits << " digits";
        }
}

TEST(NumericFunctions, Percentages)
{
    EXPECT_EQ(PercentDifference(200, 150), 25);
    EXPECT_EQ(PercentDifference(3, 4), 33);
    // The sign follows the first number: a difference of 50 against -200 gives -25.
    EXPECT_EQ(PercentDifference(-200, -150), -25);
    // Nothing to take a percentage of: no value rather than an infinite or undefined one.
    EXPECT_EQ(PercentDifference(0, 5), std::nullopt);
    EXPECT_EQ(PercentDifference(0, 0), std::nullopt);
    // The order of the arguments does not matter: the difference of 100 is set against the mean of
    // 100, not against either number.
    EXPECT_EQ(RelativeDifferencePercent(150, 50), 100);
    EXPECT_EQ(RelativeDifferencePercent(50, 150), 100);
    EXPECT_DOUBLE_EQ(PercentOfProduct(5, 2, 10), 1);
    EXPECT_DOUBLE_EQ(PercentOfRatio(5, 2, 10), 25);
}

TEST(NumericFunctions, SmallPredicatesAndDensity)
{
    EXPECT_EQ(IsZeroAsDouble(0.0), 1.0);
    EXPECT_EQ(IsZeroAsDouble(-0.0), 1.0);
    // The zero test has no tolerance; even a tiny nonzero number fails it.
    EXPECT_EQ(IsZeroAsDouble(1e-300), 0.0);
    EXPECT_TRUE(AlmostEqual(1.0, 1.0));
    EXPECT_TRUE(AlmostEqual(1.0, std::nextafter(1.0, 2.0)));
    EXPECT_FALSE(AlmostEqual(1.0, std::nextafter(std::nextafter(1.0, 2.0), 2.0)));
    EXPECT_NEAR(GaussDensity(0, 0, 1), 0.3989422804, 1e-10);
    // The point 3 lies one deviation of 2 from the mean 1, which gives the factor exp(-0.5); the
    // peak is halved because the deviation is doubled.
    EXPECT_NEAR(GaussDensity(3, 1, 2), 0.3989422804 / 2 * std::exp(-0.5), 1e-10);
}

TEST(NumericFunctions, RatioText)
{
    struct Case
    {
        double x;
        std::wstring text;
    };
    // Magnitudes up to and including 0.01 give plain 0. Above that the denominator is the rounded
    // reciprocal, 1 / 0.03 = 33.3 becoming 33, and a minus sign goes before the whole ratio.
    const std::vector<Case> cases = {{0.005, L"0"},     {0.01, L"0"},    {-0.01, L"0"}, {0.025, L"1/40"},
                                     {-0.02, L"-1/50"}, {0.03, L"1/33"}, {1.0, L"1/1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RatioText(c.x), c.text);
    }
}
