#include "calclib/profile/ZeroLineFitMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A curve of 5 units: ramps 0–10 and 30–40 m, flat 10–30 m.
const VPointList CURVE{{0, 0}, {10, 5}, {30, 5}, {40, 0}};

VPointList Sample(const VPointList& line, double from, double to, double step, double offset = 0)
{
    VPointList series;
    for (double x = from; x <= to; x += step)
    {
        double y = 0;
        for (std::size_t i = 1; i < line.size(); ++i)
            if (x >= line[i - 1].x && x <= line[i].x)
                y = line[i - 1].y + (line[i].y - line[i - 1].y) * (x - line[i - 1].x) / (line[i].x - line[i - 1].x);
        series.push_back({x, y + offset});
    }
    return series;
}

} // namespace

TEST(ZeroLineFitMeasures, ExtendEndsAddsTheDirectionStepAtBothEnds)
{
    struct Case
    {
        VPointList points;
        double front;
        double back;
    };
    const std::vector<Case> cases{
        {{{0, 1}, {100, 2}}, -999, 1101},
        {{{100, 1}, {0, 2}}, -901, 999},
        {{{50, 1}}, -949, 1051},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.points.front().x);
        const VPointList extended = ExtendEnds(c.points, 1000);
        ASSERT_EQ(extended.size(), c.points.size() + 2);
        EXPECT_EQ(extended.front().x, c.front);
        EXPECT_EQ(extended.front().y, c.points.front().y);
        EXPECT_EQ(extended.back().x, c.back);
        EXPECT_EQ(extended.back().y, c.points.back().y);
    }
    EXPECT_TRUE(ExtendEnds({}, 1000).empty());
}

TEST(ZeroLineFitMeasures, DeviationsAreZeroOnTheLineAndWeightRampsOnly)
{
    const VPointList series = Sample(CURVE, -20, 60, 1);
    EXPECT_EQ(WeightedDeviation(series, CURVE, 3), 0);
    EXPECT_EQ(PointWeightedDeviation(series, CURVE, std::vector<double>(series.size(), 2), 3), 0);

    // One point off by 2 on the flat and one on a ramp: only the ramp's square carries the weight.
    const VPointList two{{20, 7}, {5, 4.5}};
    EXPECT_DOUBLE_EQ(WeightedDeviation(two, CURVE, 3), std::sqrt((4 + 3 * 4) / 2.0));
    EXPECT_DOUBLE_EQ(PointWeightedDeviation(two, CURVE, {1, 0.5}, 3), std::sqrt((4 + 3 * 0.5 * 4) / 2.0));

    // Points beyond the extension count with value 0.
    EXPECT_DOUBLE_EQ(WeightedDeviation({{5000, 2}}, {{0, 1}, {10, 1}}, 1), 2);
    // Too short inputs give 0.
    EXPECT_EQ(WeightedDeviation({}, CURVE, 1), 0);
    EXPECT_EQ(WeightedDeviation(series, {{0, 1}}, 1), 0);
    EXPECT_EQ(PointWeightedDeviation(series, CURVE, {1, 2}, 1), 0);
}

TEST(ZeroLineFitMeasures, MaxDeviationAreaTakesTheLargestTermAtASignChange)
{
    const VPointList line{{0, 0}, {100, 0}};
    // Residuals never change sign: the final term alone, |sum| · span / count.
    EXPECT_DOUBLE_EQ(MaxDeviationArea({{0, 1}, {10, 2}, {20, 3}}, line), 6.0 * 20 / 3);
    // A change of sign at the fourth point: the term before it (2·20/3) is larger than the final one.
    EXPECT_DOUBLE_EQ(MaxDeviationArea({{0, 1}, {10, 1}, {20, 0}, {30, -2}}, line), 2.0 * 20 / 3);
    EXPECT_EQ(MaxDeviationArea({}, line), 0);
}

TEST(ZeroLineFitMeasures, FourPointAreaOfCollinearPointsIsZero)
{
    EXPECT_NEAR(FourPointArea({0, 0}, {10, 1}, {20, 2}, {30, 3}, 1, 1), 0, 1e-9);
    // A plateau of 10 over 10 m between two ramps of 10 m: the polyline lies apart from its regression.
    EXPECT_GT(FourPointArea({0, 0}, {10, 10}, {20, 10}, {30, 0}, 1, 1), 50);
    // A step (two points of one x) adds nothing of its own and stays finite.
    EXPECT_TRUE(std::isfinite(FourPointArea({0, 0}, {10, 0}, {10, 5}, {20, 5}, 1, 1)));
}

TEST(ZeroLineFitMeasures, AreaBetweenLinesSplitsAtACrossingInsideTheInterval)
{
    const VLineEquation zero = HorizontalLine(0);
    const VLineEquation rising = LineByTwoPoints({0, -1}, {2, 1}); // crosses zero at 1
    EXPECT_DOUBLE_EQ(AreaBetweenLines(zero, rising, zel::interval<double>(0, 2, true, true)), 1.0);
    // A crossing at an open end counts as outside: one trapezoid over the whole interval.
    EXPECT_DOUBLE_EQ(AreaBetweenLines(zero, rising, zel::interval<double>(1, 2, false, true)), 0.5);
    EXPECT_DOUBLE_EQ(AreaBetweenLines(HorizontalLine(1), HorizontalLine(3), zel::interval<double>(0, 5)), 10.0);
}

TEST(ZeroLineFitMeasures, TrimZeroEndsShrinksZeroRunsAndKeepsFourPoints)
{
    VPointList points{{0, 0}, {10, 0}, {20, 0}, {30, 5}, {40, 5}, {50, 0}, {60, 0}};
    TrimZeroEnds(points);
    const VPointList expected{{20, 0}, {30, 5}, {40, 5}, {50, 0}};
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(points[i].x, expected[i].x);
    VPointList four{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    TrimZeroEnds(four);
    EXPECT_EQ(four.size(), 4u);
}
