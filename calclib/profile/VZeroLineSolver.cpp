/*
 * Fits a zero-line polyline to a measured series: the series is padded with zeros and weighted by
 * local slope, and a pattern search then moves the points. The constructor computes the weights
 * before its own SetParameters call, because that call already evaluates the cost with them. Each
 * trial vector passes through SetParameters, which applies the bounds and fixed-zero tests before
 * it consults the cache or the cost function. A refused vector restores the earlier points and
 * leaves the cost as it was.
 */
#include "calclib/profile/VZeroLineSolver.h"

#include "baselib/numeric/RunningStatistics.h"
#include "baselib/strlib/VException.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

// Padding beyond each end and the length of the slope window, m.
constexpr double PADDING = 50.0;
constexpr double WEIGHT_WINDOW = 50.0;

} // namespace

VPointList PadSeriesForFit(const VPointList& series)
{
    VPointList padded = series;
    if (series.size() < 2)
        return padded;
    const double first = series.front().x;
    const double last = series.back().x;
    const double s = (last - first) / static_cast<double>(series.size() - 1);
    // Written this way to catch a negative or NaN spacing as well; with a step of zero or less the
    // loops below would never pass their limits.
    if (!(s > 0))
        return padded;
    const double low = std::min(first, last) - PADDING;
    const double high = std::max(first, last) + PADDING;
    // Multiples of the spacing from the end points, so that no error accumulates over the padding.
    for (int k = 1;; ++k)
    {
        const double x = first - k * s;
        // With points every metre from 0, k = 50 gives -50, which is still added, and k = 51 ends
        // the loop.
        if (x < low)
            break;
        padded.push_front({x, 0.0});
    }
    for (int k = 1;; ++k)
    {
        const double x = last + k * s;
        if (x > high)
            break;
        padded.push_back({x, 0.0});
    }
    return padded;
}

std::vector<double> SlopeWeights(const VPointList& series)
{
    std::vector<double> weights;
    const std::size_t n = series.size();
    if (n == 0)
        return weights;
    const double h = std::fabs(series.front().x - series.back().x) / static_cast<double>(n);
    if (!(h > 0))
        return weights;
    const double limit = WEIGHT_WINDOW / h;
    // Coordinates from the first point: running sums of large absolute coordinates lose their digits.
    const double origin = series.front().x;
    VRegressionWindow window;
    weights.reserve(n);
    for (const point_t& p : series)
    {
        window.Add({p.x - origin, p.y});
        // For 200 points one metre apart h is 0.995 and the limit about 50.25, so the 51st point
        // gets the first weight and the 50 before it are filled in after the loop.
        if (static_cast<double>(window.Count()) > limit)
        {
            const VLineEquation line = LinearRegressionLine(window);
            // A vertical line counts as level and gives weight 1; a slope of 0.5 gives 6.
            const double slope = line.b == 0 ? 0.0 : -line.a / line.b;
            weights.push_back(10 * std::fabs(slope) + 1);
            window.Remove();
        }
    }
    if (!weights.empty())
        weights.insert(weights.begin(), n - weights.size(), weights.front());
    return weights;
}

VZeroLineSolver::VZeroLineSolver(const VPointList& measured, const VPointList& start, const VZeroLineFitBounds& bounds,
                                 const VZeroLineFitCost& fitCost, VZeroLineFit fit)
    : series(PadSeriesForFit(measured)), points(start), cost(DBL_MAX), final(fit == VZeroLineFit::Final),
      bounds(bounds), fitCost(fitCost)
{
    weights = SlopeWeights(series);
    SetParameters(GetParameters());
}

std::size_t VZeroLineSolver::ParameterCount() const
{
    const std::size_t n = points.size();
    std::size_t flats = 0;
    for (std::size_t k = 1; k + 2 < n; k += 2)
        ++flats;
    return n + flats;
}

std::vector<double> VZeroLineSolver::GetParameters() const
{
    std::vector<double> v;
    const std::size_t n = points.size();
    v.reserve(ParameterCount());
    for (const point_t& p : points)
        v.push_back(p.x);
    // The values of the first and last points are not variables, so they stay as the start
    // polyline gave them.
    for (std::size_t k = 1; k + 2 < n; k += 2)
        v.push_back(points[k].y);
    return v;
}

void VZeroLineSolver::SetParameters(const std::vector<double>& v)
{
    if (v.size() != ParameterCount())
        OUT_OF_BOUNDS_ERROR;
    previous = points;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i)
        points[i].x = v[i];
    for (std::size_t k = 2; k + 1 < n; k += 2)
    {
        // With 6 points, k = 2 reads v[6] and k = 4 reads v[7], the order in which GetParameters
        // wrote them.
        const double y = v[n + (k - 2) / 2];
        points[k - 1].y = y;
        points[k].y = y;
    }
    if (!bounds.Accepts(points))
    {
        points = previous;
        return;
    }
    if (final && n >= 3)
        for (std::size_t i = 1; i + 1 < n; ++i)
            if (previous[i].y == 0 && points[i].y != 0)
            {
                points = previous;
                return;
            }
    // Looked up only after both tests, since the fixed-zero test depends on the previous points
    // and not on the vector alone.
    if (const auto found = cache.find(v); found != cache.end())
    {
        cost = found->second;
        return;
    }
    cost = fitCost.Evaluate(series, weights, points);
    ++evaluations;
    cache.emplace(v, cost);
}

void VZeroLineSolver::Minimize(double initialStep, double minimumStep)
{
    const std::size_t count = ParameterCount();
    MinimizeByPatternSearch(*this, std::deque<double>(count, initialStep), std::deque<double>(count, minimumStep));
}
