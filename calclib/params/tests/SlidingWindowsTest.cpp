#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "calclib/params/SlidingWindows.h"
#include "calclib/params/VParameter.h"

namespace
{

// A ride of the shapes that trouble running sums: leading zeros, a large level with tiny noise, spikes that
// enter and leave the window, a constant stretch, a drifting level with NaN and infinite points; a few
// corrupt marks, which take part in both statistics like any point.
std::vector<float> RideValues(std::mt19937& random)
{
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> v(5000, 0.0f);
    for (std::size_t k = 500; k < 2000; ++k)
        v[k] = 1000.0f + 0.01f * noise(random);
    for (std::size_t k = 2000; k < 3000; ++k)
        v[k] = 2.0f * noise(random);
    v[2100] = 1e6f;
    v[2500] = -3e5f;
    for (std::size_t k = 3000; k < 3500; ++k)
        v[k] = 7.25f;
    for (std::size_t k = 3500; k < v.size(); ++k)
        v[k] = 30.0f + 20.0f * static_cast<float>(std::sin(static_cast<double>(k) * 0.01)) + noise(random);
    v[3600] = std::numeric_limits<float>::quiet_NaN();
    v[4200] = std::numeric_limits<float>::quiet_NaN();
    v[4400] = std::numeric_limits<float>::infinity();
    return v;
}

// The median as a full sort gives it, NaN after every number.
double SortedMedian(const std::vector<float>& v, std::uint64_t a, std::uint64_t b)
{
    std::vector<float> numbers;
    std::uint64_t nans = 0;
    for (std::uint64_t k = a; k <= b; ++k)
    {
        if (std::isnan(v[k]))
            ++nans;
        else
            numbers.push_back(v[k]);
    }
    std::sort(numbers.begin(), numbers.end());
    const std::uint64_t middle = (b - a + 1) / 2;
    return middle < numbers.size() ? numbers[middle] : std::numeric_limits<double>::quiet_NaN();
}

double PlainVariance(const std::vector<float>& v, std::uint64_t a, std::uint64_t b, double mean)
{
    double sum = 0;
    for (std::uint64_t k = a; k <= b; ++k)
        sum += (static_cast<double>(v[k]) - mean) * (static_cast<double>(v[k]) - mean);
    return sum / static_cast<double>(b - a + 1);
}

double PlainMean(const std::vector<float>& v, std::uint64_t a, std::uint64_t b)
{
    double sum = 0;
    for (std::uint64_t k = a; k <= b; ++k)
        sum += v[k];
    return sum / static_cast<double>(b - a + 1);
}

void ExpectSameVariance(double got, double expected)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(got)) << got;
    else if (std::isinf(expected))
        EXPECT_EQ(got, expected);
    else
        EXPECT_LE(std::fabs(got - expected), 1e-9 * std::fabs(expected)) << got << " against " << expected;
}

} // namespace

TEST(SlidingWindows, MedianAndVarianceMatchTheDirectComputationAlongARide)
{
    std::mt19937 random(11);
    const std::vector<float> values = RideValues(random);
    VParameter p;
    p.Create(values.size(), 0, 0.0f);
    p.SetValues(values);
    for (std::uint64_t k = 0; k < values.size(); k += 19)
        p.SetCorrupt(k, true);

    // Windows centred on each point in turn, their half-width changing now and then, with a jump elsewhere or
    // a step back from time to time; the mean is the window's own, 0 (the mean outside the non-zero span) or
    // one far off.
    std::uniform_int_distribution<std::uint64_t> halfWidth(1, 60);
    std::uniform_int_distribution<std::uint64_t> anywhere(0, values.size() - 1);
    std::uniform_int_distribution<int> event(0, 99);
    std::uint64_t centre = 0;
    std::uint64_t h = 10;
    for (int call = 0; call < 30000; ++call)
    {
        const int what = event(random);
        if (what == 0)
            centre = anywhere(random);
        else if (what < 5 && centre > 3)
            centre -= 3;
        else
            centre = (centre + 1) % values.size();
        if (what >= 90)
            h = halfWidth(random);
        const std::uint64_t a = centre > h ? centre - h : 0;
        const std::uint64_t b = std::min<std::uint64_t>(centre + h, values.size() - 1);
        SCOPED_TRACE(testing::Message() << "window " << a << ".." << b);

        const double expected = SortedMedian(values, a, b);
        const double median = p.GetMedian(a, b);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(median)) << median;
        else
            EXPECT_EQ(median, expected);

        const double mean = call % 7 == 0 ? 0 : PlainMean(values, a, b) + (call % 11 == 0 ? 100 : 0);
        ExpectSameVariance(p.GetVariance(a, b, mean), PlainVariance(values, a, b, mean));
        if (HasFailure())
            return;
    }
}

TEST(SlidingWindows, NewValuesReplaceTheWindows)
{
    VParameter p;
    p.Create(6, 0, 0.0f);
    p.SetValues(std::vector<float>{5, 1, 4, 2, 8, 3});
    EXPECT_EQ(p.GetMedian(0, 3), 4);
    EXPECT_EQ(p.GetMedian(1, 4), 4);
    EXPECT_DOUBLE_EQ(p.GetVariance(1, 4, 0), (1 + 16 + 4 + 64) / 4.0);
    p.MultiplyValues(-1);
    EXPECT_EQ(p.GetMedian(1, 4), -2);
    EXPECT_DOUBLE_EQ(p.GetVariance(1, 4, 0), (1 + 16 + 4 + 64) / 4.0);
    p.Create(6, 0, 1.0f);
    EXPECT_EQ(p.GetMedian(1, 4), 1);
    EXPECT_EQ(p.GetVariance(1, 4, 1), 0);
}
