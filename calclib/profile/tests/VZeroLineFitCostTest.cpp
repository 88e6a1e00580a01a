#include "calclib/profile/VZeroLineFitCost.h"

#include "calclib/profile/ZeroLineFitMeasures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double H = (50000.0 / 400.0) / 1.4017381553125878;

VPointList Shifted(VPointList points, double dx)
{
    for (point_t& p : points)
        p.x += dx;
    return points;
}

// Zero, a ramp up to `value`, a flat, a ramp down and zero again, every `step` metres.
VPointList CurveSeries(double step, double value)
{
    VPointList series;
    for (double x = 0; x <= 800; x += step)
    {
        double y = 0;
        if (x > 200 && x <= 300)
            y = value * (x - 200) / 100;
        else if (x > 300 && x <= 500)
            y = value;
        else if (x > 500 && x < 600)
            y = value * (600 - x) / 100;
        series.push_back({x, y});
    }
    return series;
}

} // namespace

TEST(ZeroLineFitCost, DriftFromTheReferenceAddsItsRootMeanSquareOver300)
{
    const VPointList reference{{0, 0}, {20, 100}, {40, 100}, {60, 0}};
    const VZeroLineFitCost cost(reference, 1.0);
    EXPECT_EQ(cost.GetMinRampLength(), 10);
    EXPECT_EQ(cost.GetMaxRampSlope(), 50);
    EXPECT_DOUBLE_EQ(cost.Evaluate({}, {}, reference), 0);
    EXPECT_DOUBLE_EQ(cost.Evaluate({}, {}, Shifted(reference, 3)), 0.01);
}

TEST(ZeroLineFitCost, AShortCircularFlatIsAllowedByItsMeasuredCurvature)
{
    const VZeroLineFitCost cost(10, 10, 0.005, 50, 1.0);
    const VPointList candidate{{0, 0}, {20, H}, {28, H}, {48, 0}};
    const auto flat = [](double value)
    {
        VPointList series;
        for (double x = 20; x <= 28; x += 1)
            series.push_back({x, value});
        return series;
    };
    // At the curvature of a 400 m radius the minimum of 10 m is halved to 5 m: no penalty for 8 m.
    EXPECT_NEAR(cost.Evaluate(flat(H), {}, candidate), 0, 1e-12);
    // At mean 0 the full 10 m hold: 10 / ceil(8) on top of the base term.
    const VPointList straight = flat(0);
    EXPECT_NEAR(cost.Evaluate(straight, {}, candidate), 0.125 * WeightedDeviation(straight, candidate, 1) + 1.25,
                1e-12);
    // A flat of no length costs without bound.
    EXPECT_TRUE(std::isinf(cost.Evaluate({}, {}, {{0, 0}, {20, H}, {20, H}, {48, 0}})));
}

TEST(ZeroLineFitCost, OuterRampsKeepTheFullMinimumSlopeAndInnerRampsATenth)
{
    const VZeroLineFitCost cost(0, 0, 0.005, 50, 1.0);
    // Inner ramp (200–300 m) at 0.002: above a tenth of the minimum, no penalty.
    EXPECT_DOUBLE_EQ(cost.Evaluate({}, {}, {{0, 0}, {100, 10}, {200, 10}, {300, 10.2}, {400, 10.2}, {500, 0}}), 0);
    // Both outer ramps at 0.002: 0.005 / 0.002 each.
    EXPECT_DOUBLE_EQ(cost.Evaluate({}, {}, {{0, 0}, {100, 0.2}, {200, 0.2}, {300, 0}}), 5);
    // A ramp steeper than the maximum adds its excess ratio.
    EXPECT_DOUBLE_EQ(cost.Evaluate({}, {}, {{0, 0}, {1, 100}, {100, 100}, {101, 0}}), 4);
}

TEST(ZeroLineFitCost, LongRampsBesideASmallFlatArePenalised)
{
    const VZeroLineFitCost cost(0, 0, 0.005, 50, 1.0);
    // Flat of 10 m with ramps of 60 and 10 m; area (1 + 1) · 10 / 2 < 500: r1 = 6 adds 0.6.
    EXPECT_DOUBLE_EQ(cost.Evaluate({}, {}, {{0, 0}, {60, 1}, {70, 1}, {80, 0}}), 0.6);
}

TEST(ZeroLineFitBounds, AcceptsOrderedValuesInsideTheRangesWithoutSignFlips)
{
    const VZeroLineFitBounds bounds(zel::interval<double>(0, 100, true, false), zel::interval<double>(-10, 10));
    struct Case
    {
        VPointList candidate;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {10, 5}, {20, 0}, {30, -3}}, true},
        {{{0, 0}, {10, 5}, {20, -3}, {30, 0}}, false}, // 5 then −3
        {{{0, 0}, {20, 5}, {10, 5}, {30, 0}}, false},  // x goes back
        {{{0, 0}, {10, 5}, {20, 5}, {100, 0}}, false}, // on the open end
        {{{0, 0}, {10, 11}, {20, 11}, {30, 0}}, false},
        {{{0, 0}, {10, 10}, {10, 10}, {30, 0}}, true}, // equal x and a closed y bound
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(bounds.Accepts(cases[i].candidate), cases[i].accepted);
    }
}

TEST(InitialZeroLine, PaddingAddsAbout47MetresOfZerosAtEachEnd)
{
    VPointList series;
    for (int i = 0; i < 10; ++i)
        series.push_back({i * 1.0, 1.0});
    const VPointList padded = PadWithZeros(series);
    ASSERT_EQ(padded.size(), 10u + 2 * 52);
    EXPECT_NEAR(padded.front().x, -52 * 0.9, 1e-9);
    EXPECT_EQ(padded.front().y, 0);
    EXPECT_NEAR(padded.back().x, 9 + 52 * 0.9, 1e-9);
    EXPECT_TRUE(BuildInitialZeroLine(VPointList(series.begin(), series.begin() + 9)).empty());
}

TEST(InitialZeroLine, BreaksFallOnTheRampsOfTheSeries)
{
    const VPointList line = BuildInitialZeroLine(CurveSeries(0.5, 50));
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line.front().y, 0);
    EXPECT_EQ(line.back().y, 0);
    EXPECT_EQ(line[1].y, line[2].y);
    EXPECT_GT(line[1].y, 25);
    EXPECT_LT(line[0].x, line[1].x);
    EXPECT_NEAR(line[0].x, 200, 40);
    EXPECT_NEAR(line[1].x, 300, 40);
    EXPECT_NEAR(line[2].x, 500, 40);
    EXPECT_NEAR(line[3].x, 600, 40);
}

TEST(InitialZeroLine, RampRunsSplitAtASignChangeAndAtSmallSlopes)
{
    // Slopes every metre: a positive run, a positive tail below 0.3 of the slope range near it, then a
    // negative run.
    VPointList slopes;
    for (int x = 0; x < 10; ++x)
        slopes.push_back({double(x), 0.5});
    for (int x = 10; x < 14; ++x)
        slopes.push_back({double(x), 0.1});
    for (int x = 14; x < 24; ++x)
        slopes.push_back({double(x), -0.5});
    const std::vector<VRampRun> runs = FindRampRuns(slopes);
    ASSERT_EQ(runs.size(), 2u); // the tail's own run has |integral| 0.4, not above 1
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_EQ(runs[0].last, 9);
    EXPECT_DOUBLE_EQ(runs[0].integral, 5);
    EXPECT_EQ(runs[1].first, 14);
    EXPECT_DOUBLE_EQ(runs[1].integral, -5);
    // One run only: no polyline can be built from it.
    EXPECT_EQ(FindRampRuns(VPointList(slopes.begin(), slopes.begin() + 10)).size(), 1u);
    VPointList flat;
    for (double x = 0; x <= 600; x += 0.5)
        flat.push_back({x, 0});
    EXPECT_TRUE(BuildInitialZeroLine(flat).empty());
}
