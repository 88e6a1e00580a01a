/*
 * Accumulates values into moments, sums, extremes and bins, from which the results are derived on
 * request. The sliding point windows add at the back and drop at the front, adjusting their sums
 * or candidate queues each time. The resistant line reduces a window to three median points and
 * feeds them through the ordinary regression.
 */
#include "baselib/numeric/RunningStatistics.h"

#include "baselib/strlib/VException.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

void VMeanVariance::Add(double value)
{
    const double n = static_cast<double>(count);
    ++count;
    // n is the count before this value, and the variance term needs the mean already updated. For
    // 2 then 4 the mean becomes 3 and the variance 0 / 2 + (4 − 3)² / 1 = 1.
    mean = (n * mean + value) / (n + 1.0);
    if (n >= 1.0)
        variance = n * variance / (n + 1.0) + (value - mean) * (value - mean) / n;
}

void VCorrelationStat::Add(double xValue, double yValue)
{
    ++count;
    sumX += xValue;
    sumY += yValue;
    if (count > 1)
    {
        const double n = static_cast<double>(count);
        const double meanX = sumX / n;
        const double meanY = sumY / n;
        // Unlike in VMeanVariance::Add, n already includes the new pair. For (1, 1) and (3, 5)
        // this gives (3 − 5)(2 − 3) / 1 + 0 = 2.
        covariance = (meanY - yValue) * (meanX - xValue) / (n - 1.0) + (n - 1.0) * covariance / n;
    }
    x.Add(xValue);
    y.Add(yValue);
}

double CorrelationCoefficient(const VCorrelationStat& stat)
{
    return stat.covariance / (std::sqrt(stat.y.variance) * std::sqrt(stat.x.variance));
}

void VRegressionWindow::Add(const VPlanePoint& point)
{
    points.push_back(point);
    sumY += point.y;
    sumY2 += point.y * point.y;
    sumX += point.x;
    sumX2 += point.x * point.x;
    sumXY += point.x * point.y;
}

void VRegressionWindow::Remove()
{
    if (points.empty())
        return;
    const VPlanePoint point = points.front();
    points.pop_front();
    sumY -= point.y;
    sumY2 -= point.y * point.y;
    sumX -= point.x;
    sumX2 -= point.x * point.x;
    sumXY -= point.x * point.y;
}

VLineEquation LinearRegressionLine(const VRegressionWindow& window)
{
    const double n = static_cast<double>(window.Count());
    VLineEquation line;
    // The line is a·x + b·y + c = 0. Points (0, 1) and (1, 3) give a = 2, b = −1, c = 1, that is y
    // = 2x + 1.
    line.a = n * window.sumXY - window.sumX * window.sumY;
    line.b = -(n * window.sumX2 - window.sumX * window.sumX);
    // An empty window, a single point or points sharing one x have no spread to divide by.
    if (line.b == 0.0)
        line.b = std::numeric_limits<double>::epsilon();
    line.c = window.sumX2 * window.sumY - window.sumXY * window.sumX;
    return line;
}

void VPointWindow::Push(const VPlanePoint& point, VRangeUpdate update)
{
    points.push_back(point);
    if (std::isnan(point.y))
        ++undefined;
    // A larger value ahead of the new one leaves the window earlier, so it can never be the
    // minimum again. Pushing 3, 1, 2 leaves 1, 2 in lows and 3, 2 in highs.
    while (!lows.empty() && lows.back().y > point.y)
        lows.pop_back();
    lows.push_back({pushed, point.y});
    while (!highs.empty() && highs.back().y <= point.y)
        highs.pop_back();
    highs.push_back({pushed, point.y});
    ++pushed;
    // With Keep only range goes stale; the queues stay current, so a later Recompute is enough.
    if (update == VRangeUpdate::Update && !range.contains(point.y))
        Recompute();
}

void VPointWindow::Pop(VRangeUpdate update)
{
    if (points.empty())
        return;
    const double value = points.front().y;
    points.pop_front();
    if (std::isnan(value))
        --undefined;
    // The number tells whether the leaving point is still a candidate, since values may repeat;
    // popped must advance only after both checks.
    if (!lows.empty() && lows.front().number == popped)
        lows.pop_front();
    if (!highs.empty() && highs.front().number == popped)
        highs.pop_front();
    ++popped;
    if (update == VRangeUpdate::Update && !range.contains(value))
        Recompute();
}

void VPointWindow::Recompute()
{
    range = HeldRange();
}

zel::interval<double> VPointWindow::HeldRange() const
{
    if (points.empty())
        return zel::interval<double>(0.0, 0.0, false, false);
    if (undefined == 0)
        return zel::interval<double>(lows.front().y, highs.front().y, false, false);
    const auto [lowest, highest] =
        std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    return zel::interval<double>(lowest->y, highest->y, false, false);
}

namespace
{
// The summary point of one third: the middle point by value, or the mean of the two middle ones.
VPlanePoint MedianPoint(std::vector<VPlanePoint> group)
{
    std::sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    std::size_t first = 0;
    std::size_t last = group.size() - 1;
    // Closes in from both ends: five points end at index 2, four at 1 and 2. The group must not be
    // empty, or last would wrap around.
    while (last - first + 1 > 2)
    {
        ++first;
        --last;
    }
    return VPlanePoint{(group[first].x + group[last].x) / 2.0, (group[first].y + group[last].y) / 2.0};
}
} // namespace

VLineEquation VPointWindow::ResistantLine() const
{
    std::vector<VPlanePoint> sorted(points.begin(), points.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.x < b.x; });

    std::vector<VPlanePoint> left;
    std::vector<VPlanePoint> right;
    std::size_t begin = 0;
    std::size_t end = sorted.size();
    // Nine points split into 3, 3, 3 and ten into 4, 2, 4 (left, middle, right).
    while (left.size() < end - begin)
    {
        left.push_back(sorted[begin++]);
        if (begin < end)
            right.push_back(sorted[--end]);
    }
    std::vector<VPlanePoint> middle(sorted.begin() + begin, sorted.begin() + end);
    // Fewer than three points leave a group empty, and so do four, which split into 2, 0, 2.
    if (left.empty() || middle.empty() || right.empty())
        NUMERIC_ERROR;

    VRegressionWindow fit;
    fit.Add(MedianPoint(left));
    fit.Add(MedianPoint(middle));
    fit.Add(MedianPoint(right));
    return LinearRegressionLine(fit);
}

double RunningRange(const VPointWindow& window)
{
    return window.Points().empty() ? 0.0 : window.Range().right - window.Range().left;
}

void VSumWindow::Add(double value)
{
    values.push_back(value);
    total += value;
}

void VSumWindow::Reset()
{
    values.clear();
    total = 0.0;
}

double RunningMean(const VSumWindow& window)
{
    return window.values.empty() ? 0.0 : window.total / static_cast<double>(window.values.size());
}

void VStepHistogram::Add(double x, double weight)
{
    const double k = std::ceil(x / step);
    // 2^63 itself does not fit; every double below it does.
    constexpr double limit = 9223372036854775808.0;
    // The negated test also rejects NaN, which fails both comparisons. Excluding −2^63 keeps k − 1
    // in Bin from overflowing.
    if (!(k > -limit && k < limit))
        return;
    bins[static_cast<std::int64_t>(k)] += weight;
}

zel::interval<double> VStepHistogram::Bin(std::int64_t k) const
{
    return zel::interval<double>(static_cast<double>(k - 1) * step, static_cast<double>(k) * step, false, true);
}

std::map<zel::interval<double>, double, VIntervalLess> VStepHistogram::Intervals() const
{
    std::map<zel::interval<double>, double, VIntervalLess> result;
    for (const auto& [k, weight] : bins)
        result.emplace_hint(result.end(), Bin(k), weight);
    return result;
}

double SumAboveThreshold(const VStepHistogram& histogram, double x)
{
    double sum = 0.0;
    // A bin counts whole or not at all: with step 1 and x = 2.5, (2, 3] is left out and (3, 4] is
    // included.
    for (const auto& [k, weight] : histogram.bins)
        if (histogram.Bin(k).left >= x)
            sum += weight;
    return sum;
}
