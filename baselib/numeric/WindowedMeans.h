#pragma once

// Windows that weight the points (x = coordinate in metres, y = value) of a stretch of track when a
// smoothed value is computed for it.

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/VPiecewise.h"

#include <deque>
#include <optional>
#include <vector>

// One coordinate window whose averaging width depends on how much its values vary: coordinates within
// half that width of the window's centre weigh 1, those farther out 0.
class VAdaptiveWindow
{
public:
    // points: the window in ascending x; widthTable: (value range, width) in ascending range, at least
    // one entry ("Not enough data points." otherwise).
    VAdaptiveWindow(std::deque<VPlanePoint> points, const std::vector<VPlanePoint>& widthTable);

    double Weight(double x) const;

private:
    double centre = 0.0;
    double valueRange = 0.0; // largest value minus smallest value, never negative
    VPiecewise widthFunction;
};

// The mean of queued values weighted by a Gaussian bell around the middle of the queue, whose deviation
// is the width divided by the spread of the values: the more they vary, the narrower the bell.
class VGaussWindow
{
public:
    explicit VGaussWindow(double width) : width(width) {}

    // 0 for an empty queue; no value when every weight underflows to 0 (all points far out in a narrow
    // bell), since the mean of nothing weighed is not defined.
    std::optional<double> Mean() const;

    // The owner appends at the back and removes from the front.
    std::deque<VPlanePoint> points;

private:
    double width;
};
