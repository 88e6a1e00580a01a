#pragma once

// A function of one variable made of straight segments.

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/types/VRange.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

struct VPiecewiseSegment
{
    zel::interval<double> range;
    VLineEquation line;
};

// Whether the outer segments of a fitted function continue to both ends of the axis.
enum class VPiecewiseBounds
{
    Unbounded,
    Bounded,
};

// The polyline through a sequence of points. Evaluation never fails: outside the function the value and
// the slope are 0. Lookups remember the last segment found, so that runs of nearby x cost one containment
// test each; that memory makes a function unsafe to share between threads.
class VPiecewise
{
public:
    // Replace the function by the polyline through the points, which are expected in ascending x.
    // One point gives a constant over the whole axis. No point throws "Not enough data points.".
    void FitPoints(const std::deque<VPlanePoint>& points, VPiecewiseBounds bounds);
    void FitSamples(const std::vector<VPlanePoint>& points, VPiecewiseBounds bounds);

    void AddSegment(const zel::interval<double>& range, const VLineEquation& line);

    // The remembered segment when it contains x, else the first segment whose right bound is greater
    // than x (or the last one when x is its closed right end); nullptr when there is none. The segment
    // found need not contain x: x may lie left of it.
    const VPiecewiseSegment* FindSegment(double x) const;
    // Whether the lookup finds a segment; true also left of a bounded function's first point.
    bool Covers(double x) const;
    double ValueAt(double x) const;
    double SlopeAt(double x) const;
    // Two points per segment, its bounds with the line's values there; inner vertices appear twice.
    std::vector<VPlanePoint> GetPoints() const;

private:
    template <class Points> void Fit(const Points& points, VPiecewiseBounds bounds);

    std::vector<VPiecewiseSegment> segments;
    mutable std::optional<std::size_t> remembered;
};
