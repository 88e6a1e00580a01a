#include "baselib/numeric/WindowedMeans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace
{
const std::vector<VPlanePoint> WIDTH_TABLE = {{0, 50}, {30, 40}, {60, 20}, {500, 10}};

// The width a window of the given value range averages over: the largest distance that still weighs 1.
double WidthForRange(double range)
{
    const VAdaptiveWindow window({{0, 0}, {0, range}}, WIDTH_TABLE);
    double low = 0;
    double high = 100;
    for (int i = 0; i < 200; ++i)
    {
        const double middle = (low + high) / 2;
        (window.Weight(middle) == 1.0 ? low : high) = middle;
    }
    return 2 * low;
}

std::optional<double> GaussMean(double width, std::deque<VPlanePoint> points)
{
    VGaussWindow window(width);
    window.points = std::move(points);
    return window.Mean();
}
} // namespace

TEST(WindowedMeans, AdaptiveWidthFollowsTheTable)
{
    struct Case
    {
        double range;
        double width;
    };
    const std::vector<Case> cases = {{0, 50}, {15, 45}, {30, 40}, {45, 30}, {60, 20}, {280, 15}, {500, 10}, {501, 20}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.range);
        EXPECT_NEAR(WidthForRange(c.range), c.width, 1e-9);
    }
}

TEST(WindowedMeans, AdaptiveWeightsAroundTheCentre)
{
    const VAdaptiveWindow narrow({{0, 0}, {10, 100}, {20, 0}}, WIDTH_TABLE);
    // Range 100 gives a width of 19.0909 m.
    EXPECT_EQ(narrow.Weight(0), 0);
    EXPECT_EQ(narrow.Weight(10), 1);
    EXPECT_EQ(narrow.Weight(20), 0);
    EXPECT_EQ(narrow.Weight(10 + 19.0909 / 2 - 1e-4), 1);
    EXPECT_EQ(narrow.Weight(10 + 19.0910 / 2), 0);

    // Range 600 is beyond the table: 20 m, so the outer points lie exactly at half the width.
    const VAdaptiveWindow wide({{0, 0}, {10, 600}, {20, 0}}, WIDTH_TABLE);
    EXPECT_EQ(wide.Weight(0), 1);
    EXPECT_EQ(wide.Weight(20), 1);
    EXPECT_EQ(wide.Weight(20.001), 0);
    EXPECT_EQ(wide.Weight(std::nan("")), 1);
}

TEST(WindowedMeans, AdaptiveWindowEdgeCases)
{
    // The centre is the middle of the first and last coordinate.
    const VAdaptiveWindow empty({}, WIDTH_TABLE);
    EXPECT_EQ(empty.Weight(25), 1);
    EXPECT_EQ(empty.Weight(-25), 1);
    EXPECT_EQ(empty.Weight(25.01), 0);

    const VAdaptiveWindow single({{0, 0}, {100, 900}}, {{7, 30}});
    EXPECT_EQ(single.Weight(65), 1);
    EXPECT_EQ(single.Weight(35), 1);
    EXPECT_EQ(single.Weight(66), 0);

    try
    {
        VAdaptiveWindow({{0, 0}}, {});
        FAIL() << "an empty width table gave a window";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Not enough data points.", 0), 0u) << error.what();
    }
}

TEST(WindowedMeans, GaussianMean)
{
    EXPECT_NEAR(GaussMean(500, {{0, 0}, {10, 0}, {20, 100}}).value(), 10.6507, 5e-5);
    // The bell is centred at 3, the middle of the first and last x, not at the middle point.
    EXPECT_NEAR(GaussMean(500, {{0, 2}, {4, 6}, {6, 6}}).value(), 4.66678, 5e-6);
    EXPECT_EQ(GaussMean(500, {{0, 7}, {5, 7}}), 7);
    EXPECT_EQ(GaussMean(500, {{3, -4}}), -4);
    EXPECT_EQ(GaussMean(500, {}), 0);
}

TEST(WindowedMeans, GaussianMeanWithNothingWeighedHasNoValue)
{
    // Every weight underflows to 0: the two points lie 5e5 m from the centre of a bell 1e-6 m wide.
    EXPECT_EQ(GaussMean(1, {{0, 0}, {1e6, 1e6}}), std::nullopt);
    // One point still inside the bell keeps a value.
    EXPECT_EQ(GaussMean(1, {{0, 0}, {5e5, 3}, {1e6, 1e6}}), 3);
}
