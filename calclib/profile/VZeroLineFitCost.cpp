/*
 * Scores candidate polylines against a measured series and builds a first candidate to start from.
 * BuildInitialZeroLine pads the series with zeros, smooths it, takes slopes by moving regression,
 * groups them with FindRampRuns and turns the ends of the strong runs into points. In a candidate
 * ramps and flats alternate, ramp first, and the penalties go by that parity. Evaluate adds them
 * to a scaled deviation, while VZeroLineFitBounds::Accepts is a separate yes-or-no test.
 */
#include "calclib/profile/VZeroLineFitCost.h"

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/numeric/RunningStatistics.h"
#include "calclib/profile/ZeroLineFitMeasures.h"

#include <algorithm>
#include <cmath>

namespace
{

// The curvature of a 400 m radius in rich units: a circular flat at this mean is allowed half its length.
constexpr double RADIUS_400_RICH = (50000.0 / 400.0) / 1.4017381553125878;
// Half-widths of the smoothing and slope windows, m.
constexpr double SMOOTHING_HALF_WIDTH = 40.0;
// The two windows together drop 40 + 7.5 = 47.5 m at each end, and twice that is the 95 m of
// PADDING_LENGTH, so the three change together.
constexpr double SLOPE_HALF_WIDTH = 7.5;
// The padding of zeros at each end of the series, m, in all.
constexpr double PADDING_LENGTH = 95.0;

// The mean of the series values with x in [from, to]; false when there is none.
bool MeanOver(const VPointList& series, double from, double to, double& mean)
{
    const auto begin =
        std::lower_bound(series.begin(), series.end(), from, [](const point_t& p, double x) { return p.x < x; });
    double sum = 0.0;
    std::size_t count = 0;
    for (auto p = begin; p != series.end() && p->x <= to; ++p)
    {
        sum += p->y;
        ++count;
    }
    if (count == 0)
        return false;
    mean = sum / static_cast<double>(count);
    return true;
}

int RunSign(double value)
{
    return value >= 0 ? 1 : -1;
}

// Walks the series with a window of points closer than halfWidth ahead and not farther than halfWidth
// behind the current point; calls emit(point, window) for every point more than halfWidth from both ends.
template <class Emit> void WalkWindow(const VPointList& series, double halfWidth, Emit emit)
{
    if (series.empty())
        return;
    const double first = series.front().x;
    const double last = series.back().x;
    VPointWindow window;
    std::size_t next = 0;
    VRegressionWindow regression;
    // Both window ends only move forward, so the series must be in the order of x. The window and
    // the regression are fed and emptied in step to describe the same points.
    for (const point_t& p : series)
    {
        while (next < series.size() && std::fabs(series[next].x - p.x) < halfWidth)
        {
            window.Push(series[next], VRangeUpdate::Update);
            regression.Add(series[next]);
            ++next;
        }
        while (!window.Points().empty() && std::fabs(window.Points().front().x - p.x) > halfWidth)
        {
            window.Pop(VRangeUpdate::Update);
            regression.Remove();
        }
        if (std::fabs(p.x - first) > halfWidth && std::fabs(p.x - last) > halfWidth)
            emit(p, window, regression);
    }
}

// The wider the spread of values in the window, the narrower the bell: a range of 50 gives sigma
// 10 and a weight of exp(-8) at 40 m from the middle, a range of 5 gives sigma 100 and 0.92 there.
// A range of 0 gives the plain mean.
double GaussianMean(const VPointWindow& window)
{
    const std::deque<point_t>& points = window.Points();
    if (points.empty())
        return 0.0;
    const double c = (points.front().x + points.back().x) / 2;
    const double r = RunningRange(window);
    double weighted = 0.0;
    double total = 0.0;
    for (const point_t& p : points)
    {
        double w = 1.0;
        if (r != 0.0)
        {
            const double sigma = 500.0 / r;
            w = std::exp(-(p.x - c) * (p.x - c) / (2 * sigma * sigma));
        }
        weighted += w * p.y;
        total += w;
    }
    return total == 0.0 ? 0.0 : weighted / total;
}

} // namespace

VPointList PadWithZeros(const VPointList& series)
{
    VPointList padded = series;
    if (series.empty())
        return padded;
    const double d = (series.back().x - series.front().x) / static_cast<double>(series.size());
    if (AlmostEqual(d, 0.0))
        return padded;
    // 190 points over 190 m give d = 1 and 47 zeros at each end. Rounding down keeps the padding
    // within the 47.5 m that the two windows take off, so the slopes lie within the measured
    // coordinates.
    const auto n = static_cast<std::size_t>(PADDING_LENGTH / (2 * std::fabs(d)));
    for (std::size_t i = 0; i < n; ++i)
    {
        padded.push_back({padded.back().x + d, 0.0});
        padded.push_front({padded.front().x - d, 0.0});
    }
    return padded;
}

VZeroLineFitCost::VZeroLineFitCost(const VPointList& reference, double transitionWeight)
    : reference(reference), transitionWeight(transitionWeight)
{
}

VZeroLineFitCost::VZeroLineFitCost(double minRampLength, double minFlatLength, double minRampSlope, double maxRampSlope,
                                   double transitionWeight)
    : minRampLength(minRampLength), minFlatLength(minFlatLength), minRampSlope(minRampSlope),
      maxRampSlope(maxRampSlope), transitionWeight(transitionWeight)
{
}

double VZeroLineFitCost::ShortSegmentPenalty(const VPointList& series, const VPointList& candidate) const
{
    const std::size_t n = candidate.size();
    double cost = 0.0;
    for (std::size_t k = 1; k < n; ++k)
    {
        double a = k % 2 == 1 ? minRampLength : minFlatLength;
        const point_t& p = candidate[k - 1];
        const point_t& q = candidate[k];
        // Needs a neighbour on both sides. With a mean of 89.2 the divisor below is 2, so a
        // minimum of 20 m becomes 10 m.
        if (k >= 2 && k + 1 < n && p.y == q.y)
        {
            const double before = candidate[k - 2].y;
            const double after = candidate[k + 1].y;
            double mean = 0.0;
            // A flat standing out from both neighbours may be as short as its curvature allows.
            if ((q.y > std::max(before, after) || q.y < std::min(before, after)) && MeanOver(series, p.x, q.x, mean))
                a /= std::fabs(mean) / RADIUS_400_RICH + 1;
        }
        // The penalty starts at about 1 and grows as the segment shrinks: against a minimum of 20
        // m, a length of 7.2 m costs 20 / 8 = 2.5.
        const double d = std::fabs(q.x - p.x);
        // A segment of no length adds an infinite penalty.
        if (d < a)
            cost += a / std::ceil(d);
    }
    return cost;
}

double VZeroLineFitCost::RampSlopePenalty(const VPointList& candidate) const
{
    const std::size_t n = candidate.size();
    double cost = 0.0;
    for (std::size_t k = 1; k < n; k += 2)
    {
        // A level ramp has slope 0 and so an infinite penalty when the minimum is above 0.
        const double e =
            std::fabs(candidate[k - 1].y - candidate[k].y) / std::fabs(candidate[k - 1].x - candidate[k].x);
        if (e > maxRampSlope)
            cost += e / maxRampSlope;
        // The outer ramps are held to the full minimum slope, the inner ones to a tenth of it.
        const double f = k == 1 || k == n - 1 ? 1.0 : 0.1;
        if (f * minRampSlope > e)
            cost += f * minRampSlope / e;
    }
    if (n >= 3)
        for (std::size_t k = 1; k + 2 < n; k += 2)
        {
            const point_t& a = candidate[k - 1];
            const point_t& b = candidate[k];
            const point_t& c = candidate[k + 1];
            const point_t& d = candidate[k + 2];
            // Picks out a flat that is short between its two ramps: rises of 40 and 40 around 10 m
            // give 400, below 500. A ramp of 60 m is then 6 times the flat and adds 0.6; one of 30
            // m adds nothing.
            if ((std::fabs(d.y - c.y) + std::fabs(b.y - a.y)) * std::fabs(c.x - b.x) * 0.5 < 500)
            {
                const double r1 = (b.x - a.x) / (c.x - b.x);
                const double r2 = (d.x - c.x) / (c.x - b.x);
                if (r1 > 5)
                    cost += r1 / 10;
                if (r2 > 5)
                    cost += r2 / 10;
            }
        }
    return cost;
}

double VZeroLineFitCost::Evaluate(const VPointList& series, const std::vector<double>& weights,
                                  const VPointList& candidate) const
{
    // Weights count only when there is one for each point of the series. The factor 0.125 below
    // makes one unit of penalty weigh as much as 8 units of deviation.
    const double base = weights.size() == series.size()
                            ? PointWeightedDeviation(series, candidate, weights, transitionWeight)
                            : WeightedDeviation(series, candidate, transitionWeight);
    double cost = base * 0.125;
    cost += ShortSegmentPenalty(series, candidate);
    cost += RampSlopePenalty(candidate);
    const std::size_t n = candidate.size();
    // The drift from the reference is the root mean square shift in x: 30 m at every point adds
    // 0.1. With another number of points there is no pairing, and the term is left out.
    if (!reference.empty() && reference.size() == n)
    {
        double sum = 0.0;
        for (std::size_t k = 0; k < n; ++k)
            sum += (reference[k].x - candidate[k].x) * (reference[k].x - candidate[k].x);
        cost += std::sqrt(sum / static_cast<double>(n)) / 300;
    }
    return cost;
}

VZeroLineFitBounds::VZeroLineFitBounds(const zel::interval<double>& xRange, const zel::interval<double>& yRange)
    : xRange(xRange), yRange(yRange)
{
}

// Equal x values pass. Values may change sign only through a point at 0: 40, 0, -30 passes this
// test and 40, -30 does not.
bool VZeroLineFitBounds::Accepts(const VPointList& candidate) const
{
    for (std::size_t k = 1; k < candidate.size(); ++k)
        if (candidate[k - 1].x > candidate[k].x)
            return false;
    for (const point_t& p : candidate)
        if (!xRange.contains(p.x) || !yRange.contains(p.y))
            return false;
    for (std::size_t k = 1; k < candidate.size(); ++k)
    {
        const double a = candidate[k - 1].y;
        const double b = candidate[k].y;
        if ((a > 0 && b < 0) || (a < 0 && b > 0))
            return false;
    }
    return true;
}

// A run is a stretch of slopes of one sign, zero counting as positive. Its integral sums the
// slopes without their spacing, and a sum of 1 or less in size drops the run.
std::vector<VRampRun> FindRampRuns(const VPointList& slopes)
{
    std::vector<VRampRun> runs;
    VRampRun current;
    std::size_t length = 0;
    double lastSlope = 0.0;
    const auto close = [&]
    {
        if (length > 0 && std::fabs(current.integral) > 1)
            runs.push_back(current);
        length = 0;
    };
    // The range of slopes within ±40 m of the current point, kept with two moving ends.
    VPointWindow around;
    std::size_t next = 0;
    for (const point_t& p : slopes)
    {
        while (next < slopes.size() && slopes[next].x <= p.x + SMOOTHING_HALF_WIDTH)
            around.Push(slopes[next++], VRangeUpdate::Update);
        while (!around.Points().empty() && around.Points().front().x < p.x - SMOOTHING_HALF_WIDTH)
            around.Pop(VRangeUpdate::Update);
        const double h = RunningRange(around);
        // A slope below 0.3 of the local range also ends the run: with h = 2, 0.7 goes on and 0.5
        // does not. The point that ends a run opens the next one.
        const bool continues = length > 0 && RunSign(p.y) == RunSign(lastSlope) && std::fabs(p.y) >= 0.3 * h;
        if (!continues)
        {
            close();
            current = VRampRun{p.x, p.x, 0.0};
        }
        current.last = p.x;
        current.integral += p.y;
        lastSlope = p.y;
        ++length;
    }
    close();
    return runs;
}

VPointList BuildInitialZeroLine(const VPointList& series)
{
    VPointList result;
    if (series.size() <= 9)
        return result;
    const VPointList padded = PadWithZeros(series);

    VPointList smoothed;
    WalkWindow(padded, SMOOTHING_HALF_WIDTH,
               [&](const point_t& p, const VPointWindow& window, const auto&) {
                   smoothed.push_back({p.x, GaussianMean(window)});
               });
    VPointList slopes;
    WalkWindow(smoothed, SLOPE_HALF_WIDTH,
               [&](const point_t& p, const VPointWindow&, const VRegressionWindow& fit) {
                   slopes.push_back({p.x, LineSlope(LinearRegressionLine(fit))});
               });

    std::vector<VRampRun> runs = FindRampRuns(slopes);
    if (runs.size() < 2)
        return result;
    // Sorting by strength lets the loop below stop at the first weak run. The two strongest are
    // taken whatever their size: sums of 60, -55, 20 and 8 give three runs and six breaks.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const VRampRun& a, const VRampRun& b)
                     { return std::fabs(a.integral) > std::fabs(b.integral); });
    std::vector<double> breaks;
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        if (i >= 2 && std::fabs(runs[i].integral) <= 15)
            break;
        breaks.push_back(runs[i].first);
        breaks.push_back(runs[i].last);
    }
    // Back in the order of x, each pair of breaks bounds a ramp and the gap between pairs a flat,
    // the parity the penalties expect.
    std::sort(breaks.begin(), breaks.end());

    // Coordinates pass through both walks unchanged, so a break finds its measured point and takes
    // the raw value, not the smoothed one.
    for (double x : breaks)
    {
        const auto found =
            std::find_if(series.begin(), series.end(), [x](const point_t& p) { return AlmostEqual(p.x, x); });
        if (found != series.end())
            result.push_back({x, found->y});
    }
    if (result.empty())
        return result;
    result.front().y = 0.0;
    result.back().y = 0.0;
    // Each flat (points 1–2, 3–4, …) before the last point takes the mean of its two values.
    for (std::size_t i = 1; i + 2 < result.size(); i += 2)
    {
        const double mean = (result[i].y + result[i + 1].y) / 2;
        result[i].y = mean;
        result[i + 1].y = mean;
    }
    return result;
}
