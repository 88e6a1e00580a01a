/*
 * Measures how far a zero line lies from a series. The three deviation measures share one path:
 * BuildZeroLineApproximation lengthens the line with ExtendEnds and fits a polyline, with which
 * the series is compared point by point. FourPointArea sets four points against their regression
 * line and sums AreaBetweenLines over the segments, while TrimZeroEnds edits its list in place.
 * The deviation measures return 0 for input too small to compare, so 0 need not mean a perfect
 * match.
 */
#include "calclib/profile/ZeroLineFitMeasures.h"

#include "baselib/numeric/RunningStatistics.h"
#include "baselib/numeric/VPiecewise.h"

#include <cmath>

namespace
{

bool OnTransition(const VPiecewise& approximation, double x)
{
    // Covers is asked first, so SlopeAt is called for coordinates on the polyline. A ramp is any
    // part whose slope is not exactly zero.
    return approximation.Covers(x) && approximation.SlopeAt(x) != 0.0;
}

// The trapezoid between the line and zero over [u, w].
double Trapezoid(const VLineEquation& line, double u, double w)
{
    return (w - u) * (LineYAtX(line, u) + LineYAtX(line, w)) / 2;
}

// Zero counts as positive, so a residual of 0 continues a positive run but ends a negative one.
double SignOf(double r)
{
    return r >= 0 ? 1.0 : -1.0;
}

} // namespace

VPointList ExtendEnds(const VPointList& points, double distance)
{
    VPointList extended = points;
    if (points.empty())
        return extended;
    const point_t first = points.front();
    const point_t last = points.back();
    const double s = last.x >= first.x ? 1.0 : -1.0;
    // The step s of the list's direction is added at both ends: an ascending line reaches a metre further
    // past its last point than before its first.
    extended.push_back({last.x + distance + s, last.y});
    extended.push_front({first.x - distance + s, first.y});
    return extended;
}

void BuildZeroLineApproximation(const VPointList& zeroLine, VPiecewise& approximation)
{
    approximation.FitPoints(ExtendEnds(zeroLine, ZERO_LINE_EXTENSION), VPiecewiseBounds::Bounded);
}

double WeightedDeviation(const VPointList& series, const VPointList& zeroLine, double transitionWeight)
{
    if (series.empty() || zeroLine.size() < 2)
        return 0.0;
    VPiecewise approximation;
    BuildZeroLineApproximation(zeroLine, approximation);
    double sum = 0.0;
    for (const point_t& m : series)
    {
        // A point off the polyline is compared with zero, so its whole value counts as deviation.
        const double v = approximation.Covers(m.x) ? approximation.ValueAt(m.x) : 0.0;
        const double weight = OnTransition(approximation, m.x) ? transitionWeight : 1.0;
        sum += weight * (v - m.y) * (v - m.y);
    }
    // Divides by the number of points, not the sum of weights: deviations 1 and 2, the second on a
    // ramp of weight 0.5, give sqrt((1 + 2) / 2), about 1.22.
    return std::sqrt(sum / static_cast<double>(series.size()));
}

double PointWeightedDeviation(const VPointList& series, const VPointList& zeroLine, const std::vector<double>& weights,
                              double transitionWeight)
{
    if (series.empty() || zeroLine.size() < 2 || weights.size() != series.size())
        return 0.0;
    VPiecewise approximation;
    BuildZeroLineApproximation(zeroLine, approximation);
    double sum = 0.0;
    // Walked with an iterator: the series is a deque, whose indexing costs more than its steps.
    auto it = series.begin();
    for (std::size_t i = 0; i < series.size(); ++i, ++it)
    {
        const point_t& m = *it;
        const double weight = OnTransition(approximation, m.x) ? transitionWeight : 1.0;
        const double d = approximation.ValueAt(m.x) - m.y;
        sum += weight * weights[i] * d * d;
    }
    return std::sqrt(sum / static_cast<double>(series.size()));
}

double MaxDeviationArea(const VPointList& walked, const VPointList& approximated)
{
    if (walked.empty() || approximated.size() < 2)
        return 0.0;
    VPiecewise approximation;
    BuildZeroLineApproximation(approximated, approximation);
    // The residual list only grows: its sum, its first and last x and its length are all the measure needs.
    double sum = 0.0;
    double firstX = 0.0;
    double lastX = 0.0;
    double lastResidual = 0.0;
    std::size_t count = 0;
    double c = 0.0;
    // The mean residual times the x extent so far. It needs at least one point added, as it
    // divides by count.
    const auto term = [&] { return std::fabs(sum) * std::fabs(firstX - lastX) / static_cast<double>(count); };
    for (const point_t& w : walked)
    {
        const double r = w.y - approximation.ValueAt(w.x);
        // Taken before the point of the new sign is added; the sum is not reset afterwards.
        // Residuals 2, 2, -4 at x 0, 10, 20 give 4 * 10 / 2 = 20 here and 0 at the end, so 20 is
        // returned.
        if (count > 0 && SignOf(r) != SignOf(lastResidual))
            c = std::max(c, term());
        if (count == 0)
            firstX = w.x;
        lastX = w.x;
        lastResidual = r;
        sum += r;
        ++count;
    }
    return std::max(c, term());
}

double FourPointArea(const point_t& p1, const point_t& p2, const point_t& p3, const point_t& p4, double sx, double sy)
{
    VRegressionWindow window;
    for (const point_t* p : {&p1, &p2, &p3, &p4})
        window.Add({p->x * sx, p->y * sy});
    const VLineEquation fit = LinearRegressionLine(window);
    double area = 0.0;
    const point_t* ends[] = {&p1, &p2, &p3, &p4};
    for (int i = 0; i < 3; ++i)
    {
        const point_t& a = *ends[i];
        const point_t& b = *ends[i + 1];
        // Each term is an absolute area, so parts above and below the fit add up instead of
        // cancelling.
        area += AreaBetweenLines(fit, LineByTwoPoints(a, b),
                                 zel::interval<double>(std::min(a.x, b.x), std::max(a.x, b.x), true, true));
    }
    return std::fabs(area);
}

void TrimZeroEnds(VPointList& points)
{
    if (points.size() < 5)
        return;
    // Tests the second point, so that one zero stays as the foot of the ramp: 0, 0, 0, 5, 5, 0
    // becomes 0, 5, 5, 0.
    while (points.size() > 4 && points[1].y == 0.0)
        points.pop_front();
    while (points.size() > 4 && points[points.size() - 2].y == 0.0)
        points.pop_back();
}

double AreaBetweenLines(const VLineEquation& p, const VLineEquation& q, const zel::interval<double>& range)
{
    const double u = range.left;
    const double w = range.right;
    // A segment of no length (a step of the polyline) has a vertical line whose values are not finite.
    if (w == u)
        return 0.0;
    // Without the split the two sides would cancel: y = x and y = 10 - x over 0 to 10 give 25 + 25
    // = 50, the undivided difference 0.
    if (!AreParallel(p, q))
    {
        const double c = LineIntersection(p, q).x;
        if (range.contains(c))
            return std::fabs(Trapezoid(p, u, c) - Trapezoid(q, u, c)) +
                   std::fabs(Trapezoid(p, c, w) - Trapezoid(q, c, w));
    }
    return std::fabs(Trapezoid(p, u, w) - Trapezoid(q, u, w));
}
