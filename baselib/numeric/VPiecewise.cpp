/*
 * Builds a polyline as a sorted vector of segments and answers point queries on it by binary
 * search. Both public fitting methods go through one template, which discards the old segments and
 * adds one per pair of neighbouring points. Lookups go through FindSegment, which also updates the
 * remembered index, so even const queries write to the object. Because that index is a position in
 * the vector, the code that empties the vector or inserts into it also resets it.
 */
#include "baselib/numeric/VPiecewise.h"

#include "baselib/strlib/VException.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace
{
constexpr double LARGEST = std::numeric_limits<double>::max();

// A total order of intervals that agrees with CompareIntervals for intervals that do not overlap, which
// is all a polyline through ascending points produces; overlapping ones get a defined place too.
bool SegmentLess(const VPiecewiseSegment& a, const VPiecewiseSegment& b)
{
    // Since false sorts before true, at equal left bounds a closed one comes before an open one:
    // [1, 3] precedes (1, 3]. At equal right bounds the open one comes first.
    return std::make_tuple(a.range.left, !a.range.leftClosed, a.range.right, a.range.rightClosed) <
           std::make_tuple(b.range.left, !b.range.leftClosed, b.range.right, b.range.rightClosed);
}
} // namespace

template <class Points> void VPiecewise::Fit(const Points& points, VPiecewiseBounds bounds)
{
    if (points.empty())
        LOCATION_ERROR(L"Not enough data points.");
    segments.clear();
    remembered.reset();
    if (points.size() == 1)
    {
        // The ends are the largest finite doubles, so an infinite x lies outside even this
        // constant.
        AddSegment(zel::interval<double>(-LARGEST, LARGEST, true, true), HorizontalLine(points.front().y));
        return;
    }
    segments.reserve(points.size() - 1);
    for (std::size_t i = 1; i < points.size(); ++i)
        AddSegment(zel::interval<double>(points[i - 1].x, points[i].x, true, true),
                   LineByTwoPoints(points[i - 1], points[i]));
    if (bounds == VPiecewiseBounds::Unbounded)
    {
        // Only the ranges grow; the lines stay, so the outer segments extrapolate with their own
        // slope. With two points, front and back are the same segment, which gets both ends.
        segments.front().range.left = -LARGEST;
        segments.back().range.right = LARGEST;
    }
}

void VPiecewise::FitPoints(const std::deque<VPlanePoint>& points, VPiecewiseBounds bounds)
{
    Fit(points, bounds);
}

void VPiecewise::FitSamples(const std::vector<VPlanePoint>& points, VPiecewiseBounds bounds)
{
    Fit(points, bounds);
}

void VPiecewise::AddSegment(const zel::interval<double>& range, const VLineEquation& line)
{
    // Inserting after its equals keeps the vector sorted as appending and sorting again would.
    const VPiecewiseSegment segment{range, line};
    segments.insert(std::upper_bound(segments.begin(), segments.end(), segment, SegmentLess), segment);
    remembered.reset();
}

const VPiecewiseSegment* VPiecewise::FindSegment(double x) const
{
    if (remembered && segments[*remembered].range.contains(x))
        return &segments[*remembered];
    remembered.reset();
    // The search needs ascending right bounds, which the sort order gives for segments that do not
    // overlap. With [0, 2] and [2, 5], a fresh lookup of 2 yields the second, as 2 < 2 fails for
    // the first; a remembered first segment would be kept.
    const auto found = std::upper_bound(segments.begin(), segments.end(), x,
                                        [](double value, const VPiecewiseSegment& s) { return value < s.range.right; });
    if (found != segments.end())
        remembered = static_cast<std::size_t>(found - segments.begin());
    else if (!segments.empty() && segments.back().range.rightClosed && segments.back().range.right == x)
        remembered = segments.size() - 1;
    return remembered ? &segments[*remembered] : nullptr;
}

bool VPiecewise::Covers(double x) const
{
    return FindSegment(x) != nullptr;
}

double VPiecewise::ValueAt(double x) const
{
    const VPiecewiseSegment* segment = FindSegment(x);
    // The segment found may begin to the right of x, so containment is tested again before its
    // line is evaluated.
    return segment && segment->range.contains(x) ? LineYAtX(segment->line, x) : 0.0;
}

double VPiecewise::SlopeAt(double x) const
{
    const VPiecewiseSegment* segment = FindSegment(x);
    return segment ? LineSlope(segment->line) : 0.0;
}

std::vector<VPlanePoint> VPiecewise::GetPoints() const
{
    std::vector<VPlanePoint> points;
    points.reserve(segments.size() * 2);
    for (const VPiecewiseSegment& segment : segments)
    {
        points.push_back({segment.range.left, LineYAtX(segment.line, segment.range.left)});
        points.push_back({segment.range.right, LineYAtX(segment.line, segment.range.right)});
    }
    return points;
}
