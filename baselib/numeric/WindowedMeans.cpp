/*
 * Computes weights for track points, either as a sharp cut around a centre or as a Gaussian bell.
 * In both cases the spread of the values sets how wide the averaging reaches.
 */
#include "baselib/numeric/WindowedMeans.h"

#include "baselib/numeric/NumericFunctions.h"

#include <algorithm>
#include <cmath>

namespace
{
// Averaging width in metres for value ranges the width table does not cover.
constexpr double FALLBACK_WIDTH = 20.0;

// Halfway between the first and last coordinate, not the mean of all; the queue must not be empty.
double Middle(const std::deque<VPlanePoint>& points)
{
    return (points.front().x + points.back().x) / 2.0;
}

double ValueRange(const std::deque<VPlanePoint>& points)
{
    const auto [lowest, highest] =
        std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    return std::fabs(highest->y - lowest->y);
}
} // namespace

VAdaptiveWindow::VAdaptiveWindow(std::deque<VPlanePoint> points, const std::vector<VPlanePoint>& widthTable)
{
    if (!points.empty())
    {
        centre = Middle(points);
        valueRange = ValueRange(points);
    }
    widthFunction.FitSamples(widthTable, VPiecewiseBounds::Bounded);
}

double VAdaptiveWindow::Weight(double x) const
{
    const double width = widthFunction.Covers(valueRange) ? widthFunction.ValueAt(valueRange) : FALLBACK_WIDTH;
    // The edge itself still counts: with centre 100 and width 20, x = 110 weighs 1 and x = 110.5
    // weighs 0.
    return std::fabs(x - centre) > width / 2.0 ? 0.0 : 1.0;
}

std::optional<double> VGaussWindow::Mean() const
{
    if (points.empty())
        return 0.0;
    const double centre = Middle(points);
    const double range = ValueRange(points);
    double weightedSum = 0.0;
    double weightSum = 0.0;
    for (const VPlanePoint& point : points)
    {
        // Equal values would make the deviation a division by zero, so they all weigh 1. Otherwise
        // width 20 and range 4 give a deviation of 5.
        const double weight = range == 0.0 ? 1.0 : GaussDensity(point.x, centre, width / range);
        weightedSum += weight * point.y;
        weightSum += weight;
    }
    if (weightSum == 0.0)
        return std::nullopt;
    return weightedSum / weightSum;
}
