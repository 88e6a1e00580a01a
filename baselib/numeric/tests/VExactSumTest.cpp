/*
 * Checks a running sum of floats that gives values back without a trace and rounds to double only
 * when it is read. Results are compared exactly, not within a tolerance, as a single wrong bit
 * would break the promise. Where a plain double or long double sum is itself exact it serves as
 * the reference; elsewhere the expected value is worked out from powers of two. Infinities and
 * NaNs are added and removed as well, and the finite part must come through unharmed.
 */
#include "baselib/numeric/VExactSum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

TEST(ExactSum, AValueThatLeftLeavesNothingOfItselfBehind)
{
    // In double, 1e30 swallows the small values: a running double sum is 0 after it leaves, not 1.75.
    VExactSum sum;
    for (float v : {1.0f, 0.5f, 1e30f, 0.25f})
        sum.Add(v);
    sum.Remove(1e30f);
    EXPECT_EQ(sum.Get(), 1.75);
    // 1.75 was never added as one value: what can be removed is any amount, since only the total 1
    // + 0.5 + 0.25 counts.
    sum.Remove(1.75f);
    EXPECT_EQ(sum.Get(), 0.0);
}

TEST(ExactSum, EqualsTheDoubleSumWhereThatIsExactAndRoundsOnceWhereItIsNot)
{
    std::mt19937 generator(11);
    std::normal_distribution<float> noise(1520, 3);
    std::vector<float> values(5000);
    VExactSum sum;
    double direct = 0;
    for (float& v : values)
    {
        v = noise(generator);
        sum.Add(v);
        direct += v;
    }
    // Floats near 1520 are multiples of 2^-13 and 5000 of them stay below 2^23, so every partial
    // sum fits in 36 bits and the double sum is exact.
    EXPECT_EQ(sum.Get(), direct);
    for (std::size_t k = 0; k < values.size(); k += 2)
    {
        sum.Remove(values[k]);
        direct -= values[k];
    }
    EXPECT_EQ(sum.Get(), direct);

    // Halfway cases that a double sum rounds away at each step: 2^60 + 128 + 128 is 2^60 + 256 exactly, and
    // 2^60 + 128 + 2^-100 lies just above the halfway point, so it rounds up too.
    const float big = std::ldexp(1.0f, 60);
    for (float last : {128.0f, std::ldexp(1.0f, -100)})
    {
        VExactSum wide;
        for (float v : {big, 128.0f, last})
            wide.Add(v);
        EXPECT_EQ(wide.Get(), std::ldexp(1.0, 60) + 256.0) << last;
    }
    const float smallest = std::numeric_limits<float>::denorm_min();
    VExactSum tiny;
    tiny.Add(smallest);
    tiny.Add(-3 * smallest);
    // The smallest subnormal is the lowest bit a float can have, so nothing may be cut off at that
    // end.
    EXPECT_EQ(tiny.Get(), -2.0 * smallest);
    VExactSum largest;
    for (int k = 0; k < 4; ++k)
        largest.Add(std::numeric_limits<float>::max());
    // The sum is past the range of float but well within that of double.
    EXPECT_EQ(largest.Get(), 4.0 * std::numeric_limits<float>::max());
}

TEST(ExactSum, TellsWhetherTheRoundedSumIsTheSumItself)
{
    // Sums a double holds: a level with noise, a zero, the smallest subnormals, four of the largest float, 2^30 +
    // 2^-22 and 2^30 - 2^-23 (53 bits each); sums it does not: 2^30 + 2^-23 (54 bits), 2^60 + 1 and 2^60 + 2^-100,
    // a NaN, an infinity.
    const float big = std::ldexp(1.0f, 60);
    const float smallest = std::numeric_limits<float>::denorm_min();
    const float largest = std::numeric_limits<float>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        std::vector<float> values;
        // Whether a double holds the sum. Just below 2^30 doubles lie 2^-23 apart, from 2^30 on
        // 2^-22, so taking 2^-23 away is exact and adding it is not.
        bool exact;
    } cases[] = {
        {{1520.25f, 1519.5f, 1521.125f}, true}, {{}, true},           {{3.5f, -3.5f}, true},
        {{smallest, -3 * smallest}, true},       {{largest, largest, largest, largest}, true},
        {{std::ldexp(1.0f, 30), std::ldexp(1.0f, -22)}, true},
        {{std::ldexp(1.0f, 30), -std::ldexp(1.0f, -23)}, true},
        {{std::ldexp(1.0f, 30), std::ldexp(1.0f, -23)}, false},
        {{big, 1.0f}, false},                    {{big, std::ldexp(1.0f, -100)}, false},
        {{1.0f, nan}, false},                    {{1.0f, infinity}, false},
    };
    for (const auto& sample : cases)
    {
        VExactSum sum;
        long double direct = 0;
        for (float v : sample.values)
        {
            sum.Add(v);
            direct += v;
        }
        // Starts as the opposite of the expected answer, so a Get that never sets the flag fails.
        bool exact = !sample.exact;
        const double got = sum.Get(&exact);
        EXPECT_EQ(exact, sample.exact) << sample.values.size() << " values, sum " << got;
        // Asking for the flag must not change the value. The bits are compared because == would
        // fail for a NaN and would not tell 0.0 from -0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(sum.Get()));
        if (sample.exact)
        {
            EXPECT_EQ(static_cast<long double>(got), direct);
        }
    }
}

TEST(ExactSum, NotANumberAndInfinitiesCountOnlyWhileHeld)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<float> held;
        double expected; // NaN: a NaN
    };
    const std::vector<Case> cases{
        {"a NaN", {2, nan}, std::nan("")},
        {"both infinities", {inf, -inf, 1}, std::nan("")},
        {"one infinity", {inf, 1, inf}, std::numeric_limits<double>::infinity()},
        {"the other", {-inf, 1}, -std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VExactSum sum;
        // A finite value lies beneath the special ones, so that the last check shows it survived
        // them.
        sum.Add(3);
        for (float v : c.held)
            sum.Add(v);
        // NaN does not equal itself, so it needs a check of its own.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(sum.Get()));
        else
            EXPECT_EQ(sum.Get(), c.expected);
        // With two equal infinities held, both removals must be matched before the sum is finite
        // again.
        for (float v : c.held)
            sum.Remove(v);
        EXPECT_EQ(sum.Get(), 3.0);
    }
}
