/*
 * Feeds short series, most of them small enough to work out by hand, into running accumulators,
 * sliding windows and a step histogram, and compares what they report. Values are added, and in
 * the windows also taken away, between readings, so the order of the calls is part of what is
 * expected. The point window's range is checked against literal bounds and against a full pass
 * over the points held. The histogram is read both as raw bins and as the intervals made from
 * them. Each test builds its own objects and shares no state with another.
 */
#include "baselib/numeric/RunningStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

TEST(RunningStatistics, MeanAndPopulationVariance)
{
    VMeanVariance stat;
    for (double x : {2, 4, 4, 4, 5, 5, 7, 9})
        stat.Add(x);
    EXPECT_EQ(stat.count, 8u);
    EXPECT_DOUBLE_EQ(stat.mean, 5);
    // The mean is 40 / 8 = 5 and the squared deviations add up to 9 + 1 + 1 + 1 + 0 + 0 + 4 + 16 =
    // 32. Divided by the count that is 4; a sample variance would divide by 7 and give about 4.57.
    EXPECT_DOUBLE_EQ(stat.variance, 4);
}

TEST(RunningStatistics, CovarianceAndCorrelation)
{
    VCorrelationStat stat;
    stat.Add(1, 2);
    stat.Add(2, 4);
    stat.Add(3, 7);
    EXPECT_EQ(stat.count, 3u);
    EXPECT_DOUBLE_EQ(stat.sumX, 6);
    EXPECT_DOUBLE_EQ(stat.sumY, 13);
    // The means are 2 and 13/3, so the products of the deviations are 7/3, 0 and 8/3; their sum 5
    // is divided by the count 3, not by 2.
    EXPECT_NEAR(stat.covariance, 5.0 / 3.0, 1e-12);
    // The population variances are 2/3 for x and 38/9 for y, which gives about 0.993.
    EXPECT_NEAR(CorrelationCoefficient(stat), (5.0 / 3.0) / std::sqrt(2.0 / 3.0 * 38.0 / 9.0), 1e-12);

    // Points on a falling line correlate at -1 whatever its slope and offset.
    VCorrelationStat opposite;
    for (double x : {0, 1, 2, 3})
        opposite.Add(x, -3 * x + 1);
    EXPECT_NEAR(CorrelationCoefficient(opposite), -1, 1e-12);
}

TEST(RunningStatistics, RegressionWindowFollowsItsPoints)
{
    VRegressionWindow window;
    // This point lies far off the line y = 2x + 1 of the others. Remove takes the oldest point, so
    // any part of it left in the sums would bend the line checked below.
    window.Add({-10, 100});
    for (double x : {0, 1, 2, 3})
        window.Add({x, 2 * x + 1});
    window.Remove();
    EXPECT_EQ(window.Count(), 4u);
    const VLineEquation line = LinearRegressionLine(window);
    EXPECT_NEAR(LineYAtX(line, 10), 21, 1e-9);
    EXPECT_NEAR(LineSlope(line), 2, 1e-12);

    VRegressionWindow single;
    single.Add({5, 3});
    EXPECT_EQ(LinearRegressionLine(single).b, 2.220446049250313e-16);
    single.Remove();
    // The window is already empty here: a further Remove has to leave the count at 0 and not wrap
    // it around.
    single.Remove();
    EXPECT_EQ(single.Count(), 0u);
    EXPECT_EQ(single.sumX, 0);
}

TEST(RunningStatistics, PointWindowKeepsTheOpenRangeOfItsValues)
{
    VPointWindow window;
    EXPECT_EQ(RunningRange(window), 0);
    for (double value : {3, 7, 5})
        window.Push({0, value}, VRangeUpdate::Update);
    EXPECT_EQ(window.Range(), zel::interval<double>(3, 7, false, false));
    // The oldest value, 3, is also the least, so the lower bound has to be found again among the 7
    // and 5 that stay.
    window.Pop(VRangeUpdate::Update);
    EXPECT_EQ(window.Range(), zel::interval<double>(5, 7, false, false));
    EXPECT_EQ(RunningRange(window), 2);

    // Without update the range stays as it was until a recompute.
    window.Push({0, 20}, VRangeUpdate::Keep);
    EXPECT_EQ(RunningRange(window), 2);
    window.Recompute();
    // The points held are 7, 5 and 20, so the width is 20 - 5.
    EXPECT_EQ(RunningRange(window), 15);

    window.Pop(VRangeUpdate::Update);
    window.Pop(VRangeUpdate::Update);
    window.Pop(VRangeUpdate::Update);
    // Three points were held, so this fourth Pop meets an empty window and must change nothing.
    window.Pop(VRangeUpdate::Update);
    EXPECT_TRUE(window.Points().empty());
    EXPECT_EQ(RunningRange(window), 0);
}

TEST(RunningStatistics, PointWindowRangeEqualsAPassOverItsPoints)
{
    // A sliding window over each series: after every step the kept range is the least and the greatest value
    // of the points held, as a pass over them finds it (an undefined value included).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<double> values;
        std::size_t width;
    };
    const std::vector<Case> cases = {
        {"rising", {1, 2, 3, 4, 5, 6, 7, 8}, 3},
        {"falling", {8, 7, 6, 5, 4, 3, 2, 1}, 3},
        {"ties at both ends", {2, 2, 5, 5, 2, 5, 2, 2, 5}, 4},
        {"spike leaving", {0, 0, 9, 0, 0, 0, -9, 0, 0, 0}, 3},
        {"signed zeros", {0.0, -0.0, 0.0, -0.0, 1, -0.0}, 2},
        {"undefined value", {3, 1, nan, 4, 1, 5, 9, 2, 6}, 3},
        {"width one", {4, -1, 7, 7, 0}, 1},
    };
    // NaN equals nothing, itself included, so two of them are matched by hand. 0.0 == -0.0 holds,
    // which is why the sign bits are compared separately below.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VPointWindow window;
        for (std::size_t i = 0; i < c.values.size(); ++i)
        {
            // The new point goes in before the oldest leaves, so the window holds width + 1 points
            // for a moment; the range is compared only after the Pop.
            window.Push({double(i), c.values[i]}, VRangeUpdate::Update);
            if (window.Points().size() > c.width)
                window.Pop(VRangeUpdate::Update);
            // Among equal values minmax_element gives the first least and the last greatest. For
            // the window 0.0, -0.0 the left bound is therefore 0.0 and the right one -0.0, and the
            // kept range must choose alike.
            const auto [lowest, highest] =
                std::minmax_element(window.Points().begin(), window.Points().end(),
                                    [](const auto& a, const auto& b) { return a.y < b.y; });
            EXPECT_TRUE(same(window.Range().left, lowest->y)) << i;
            EXPECT_TRUE(same(window.Range().right, highest->y)) << i;
            EXPECT_EQ(std::signbit(window.Range().left), std::signbit(lowest->y)) << i;
            EXPECT_EQ(std::signbit(window.Range().right), std::signbit(highest->y)) << i;
        }
    }
}

// Pins the threshold between eight and nine points. It is not a precondition of ResistantLine,
// which gives a line for three points in a test below.
TEST(RunningStatistics, PointWindowNeedsNinePointsForALine)
{
    VPointWindow window;
    for (int i = 0; i < 8; ++i)
        window.Push({double(i), 0}, VRangeUpdate::Keep);
    EXPECT_FALSE(window.HasEnoughPoints());
    window.Push({8, 0}, VRangeUpdate::Keep);
    EXPECT_TRUE(window.HasEnoughPoints());
}

TEST(RunningStatistics, ResistantLineIgnoresASingleOutlier)
{
    VPointWindow window;
    // Pushed out of order: the line sorts by coordinate.
    for (int x : {8, 0, 7, 1, 6, 2, 5, 3, 4})
        window.Push({double(x), x == 4 ? 100.0 : 2.0 * x + 1}, VRangeUpdate::Keep);
    const VLineEquation line = window.ResistantLine();
    EXPECT_NEAR(LineSlope(line), 2, 1e-12);
    // The outlier stands at x = 4, the mean of the coordinates, so a least squares line would have
    // slope 2 as well. Only its height would differ: 91 too much over nine points lifts it by
    // about 10.
    EXPECT_NEAR(LineYAtX(line, 0), 1, 1e-12);

    // Ten points are split 4, 2, 4; each four-point third is summarised by its two middle points.
    VPointWindow ten;
    for (int x = 0; x < 10; ++x)
        ten.Push({double(x), x == 0 ? -50.0 : double(x)}, VRangeUpdate::Keep);
    // The first four values are -50, 1, 2 and 3; the middle two leave the outlier out, so the line
    // stays y = x.
    EXPECT_NEAR(LineYAtX(ten.ResistantLine(), 20), 20, 1e-9);
}

TEST(RunningStatistics, ResistantLineOfTooFewPointsFails)
{
    VPointWindow window;
    window.Push({0, 0}, VRangeUpdate::Keep);
    window.Push({1, 1}, VRangeUpdate::Keep);
    try
    {
        window.ResistantLine();
        FAIL() << "two points gave a line";
    }
    catch (const std::runtime_error& error)
    {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(std::string(error.what()).rfind("Exception raised at ", 0), 0u) << error.what();
    }
    window.Push({2, 2}, VRangeUpdate::Keep);
    EXPECT_NEAR(LineSlope(window.ResistantLine()), 1, 1e-12);

    // Four points split 2, 0, 2: the middle third is empty, so there is no line either.
    window.Push({3, 3}, VRangeUpdate::Keep);
    EXPECT_THROW(window.ResistantLine(), std::runtime_error);
    window.Push({4, 4}, VRangeUpdate::Keep);
    // More points do not always help: three give a line, four give none and five give one again.
    EXPECT_NEAR(LineSlope(window.ResistantLine()), 1, 1e-12);
}

TEST(RunningStatistics, SumWindowMean)
{
    VSumWindow window;
    // Without values the mean is 0 and not the NaN of 0 / 0.
    EXPECT_EQ(RunningMean(window), 0);
    for (double value : {1, 2, 6})
        window.Add(value);
    EXPECT_EQ(RunningMean(window), 3);
    window.Reset();
    EXPECT_EQ(window.total, 0);
    EXPECT_EQ(RunningMean(window), 0);
}

TEST(RunningStatistics, StepHistogramBinsAreOpenOnTheLeft)
{
    VStepHistogram histogram(10);
    histogram.Add(20, 1);
    histogram.Add(15, 2);
    histogram.Add(20.5, 4);
    histogram.Add(-3, 8);
    const auto bins = histogram.Intervals();
    ASSERT_EQ(bins.size(), 3u);
    // 20 lies on an edge and belongs to the bin that ends there, together with 15, so the weights
    // 1 and 2 add up to 3.
    EXPECT_EQ(bins.at(zel::interval<double>(10, 20, false, true)), 3);
    EXPECT_EQ(bins.at(zel::interval<double>(20, 30, false, true)), 4);
    EXPECT_EQ(bins.at(zel::interval<double>(-10, 0, false, true)), 8);
    EXPECT_EQ(SumAboveThreshold(histogram, 20), 4);
    EXPECT_EQ(SumAboveThreshold(histogram, 10), 7);
    EXPECT_EQ(SumAboveThreshold(histogram, -10), 15);
    // The bin from 20 to 30 begins below 25 and is left out whole; its weight is not shared out.
    EXPECT_EQ(SumAboveThreshold(histogram, 25), 0);
}

TEST(RunningStatistics, StepHistogramKeepsNeighbouringBinsApartForFractionalSteps)
{
    struct Case
    {
        double step;
        std::vector<double> values;
        std::size_t bins;
    };
    // The values 0.05, 0.15 and so on up to 19.95 lie mid-bin for a step of 0.1, so each needs a
    // bin of its own.
    std::vector<double> tenths;
    for (int i = 0; i < 200; ++i)
        tenths.push_back(i * 0.1 + 0.05);
    const std::vector<Case> cases = {
        {0.3, {0.5, 0.7}, 2},
        {0.3, {0.5, 0.55, 0.7}, 2},
        {0.1, tenths, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.step);
        VStepHistogram histogram(c.step);
        for (double value : c.values)
            histogram.Add(value, 1);
        EXPECT_EQ(histogram.bins.size(), c.bins);
        // As intervals the bins stay apart and each holds the values that fall into it.
        const auto intervals = histogram.Intervals();
        ASSERT_EQ(intervals.size(), c.bins);
        double total = 0;
        for (const auto& [bin, weight] : intervals)
            total += weight;
        EXPECT_EQ(total, static_cast<double>(c.values.size()));
        for (double value : c.values)
        {
            // A one-point interval finds its bin because overlapping keys count as equal in the
            // map. Neighbouring bins whose common edge was rounded differently could overlap and
            // merge into one key, which the size check above would show.
            const auto found = intervals.find(zel::interval<double>(value, value, true, true));
            ASSERT_NE(found, intervals.end()) << value;
            EXPECT_TRUE(found->first.contains(value)) << value;
        }
    }
}

TEST(RunningStatistics, StepHistogramLeavesOutValuesWithoutABin)
{
    VStepHistogram histogram(0.5);
    histogram.Add(std::nan(""), 1);
    histogram.Add(std::numeric_limits<double>::infinity(), 1);
    // Finite, but 1e300 / 0.5 is far beyond the range of the built-in integer types.
    histogram.Add(1e300, 1);
    histogram.Add(1, 2);
    ASSERT_EQ(histogram.bins.size(), 1u);
    // The key is the bin's upper edge counted in steps, 1 / 0.5 = 2; the weight happens to be 2
    // too.
    EXPECT_EQ(histogram.bins.at(2), 2);
}
