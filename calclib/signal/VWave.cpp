#include "calclib/signal/VWave.h"

#include "baselib/dataflow/VReusingAllocator.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

double VWave::SlopeAboveLines(const VLineEquation& a, const VLineEquation& b) const
{
    if (second.coord == first.coord)
        return 0.0;
    return ((second.value - LineYAtX(a, second.coord)) - (first.value - LineYAtX(b, first.coord))) /
           (second.coord - first.coord);
}

double VWave::HeightAboveLines(const VLineEquation& a, const VLineEquation& b) const
{
    return std::fabs((first.value - LineYAtX(a, first.coord)) - (second.value - LineYAtX(b, second.coord)));
}

double VWave::HeightAboveLine(const VLineEquation& line) const
{
    return HeightAboveLines(line, line);
}

bool VWave::IsCovered() const
{
    if (points.empty())
        return false;
    const zel::interval<double> covered = PointDequeRange(points);
    const zel::interval<double> range = Range();
    return covered.contains(range.left) && covered.contains(range.right);
}

bool VWave::AllValid() const
{
    return PointDequeAllValid(points);
}

const VPoint& VWave::MiddlePoint() const
{
    return PointDequeNearestPoint(points, MidCoord());
}

bool VWave::IsFlatAtMiddle(double window, double threshold) const
{
    if (points.empty())
        return false;
    const auto outside = [middle = MidCoord(), half = window / 2](const VPoint& point)
    { return std::fabs(point.coord - middle) > half; };
    // The points outside the window at either end are passed over. The distance from the middle falls and then
    // rises along ordered coordinates, so between those ends every point of an ordered wave lies within it.
    const VPoint* first = points.begin();
    const VPoint* last = points.end();
    while (first != last && outside(*first))
        ++first;
    while (first != last && outside(*(last - 1)))
        --last;
    if (first == last)
        return threshold > 0;
    double low = first->value;
    double high = low;
    const auto take = [&low, &high](const VPoint& point)
    {
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    };
    if (points.KnownOrder().value_or(0) != 0)
        std::for_each(first + 1, last, take);
    else
    {
        for (const VPoint* point = first + 1; point != last; ++point)
        {
            if (!outside(*point))
                take(*point);
        }
    }
    return threshold > high - low;
}

std::pair<VWavePtr, VWavePtr> VWave::SplitEnds(double length) const
{
    // Inward from both ends, whichever way the wave runs.
    const double d = second.coord - first.coord >= 0 ? length : -length;
    const VPoint& headEnd = PointDequeNearestPoint(points, first.coord + d);
    const VPoint& tailEnd = PointDequeNearestPoint(points, second.coord - d);
    const std::int32_t order = PointDequeCoordOrder(points);
    return {MakeWave(first, headEnd, points, order), MakeWave(tailEnd, second, points, order)};
}

namespace
{
template <class Points> std::int32_t CoordOrder(const Points& points)
{
    bool ascending = true;
    bool descending = true;
    for (std::size_t i = 1; i < points.size() && (ascending || descending); ++i)
    {
        const double previous = points[i - 1].coord;
        const double next = points[i].coord;
        ascending = ascending && previous <= next;
        descending = descending && previous >= next;
    }
    return ascending ? 1 : descending ? -1 : 0;
}
} // namespace

std::int32_t PointDequeCoordOrder(const VPointSequence& points)
{
    return CoordOrder(points);
}

std::int32_t PointDequeCoordOrder(const VPointSpan& points)
{
    if (const std::optional<std::int32_t> order = points.KnownOrder())
        return *order;
    return CoordOrder(points);
}

namespace
{
// Most steps from a hint before a search over the whole source.
constexpr int HINT_STEPS = 16;

// The first point of [first, last) for which the predicate, true on a leading part only, is false: walked to
// from the hint when it lies near, searched for by halving past the steps walked otherwise.
template <class Predicate>
const VPoint* PartitionFrom(const VPoint* first, const VPoint* last, const VPoint* hint, Predicate predicate)
{
    if (hint != nullptr && hint >= first && hint <= last)
    {
        const VPoint* p = hint;
        if (p != last && predicate(*p))
        {
            for (int step = 0; step < HINT_STEPS; ++step)
            {
                if (++p == last || !predicate(*p))
                    return p;
            }
            first = p;
        }
        else
        {
            for (int step = 0; step < HINT_STEPS; ++step)
            {
                if (p == first || predicate(*(p - 1)))
                    return p;
                --p;
            }
            last = p;
        }
    }
    return std::partition_point(first, last, predicate);
}
} // namespace

VWavePtr MakeWave(const VPoint& a, const VPoint& b, const VPointSpan& source, std::int32_t order, VStretchHint& hint)
{
    const double from = std::min(a.coord, b.coord) - 1.0;
    const double to = std::max(a.coord, b.coord) + 1.0;
    VPointSpan points;
    if (order == 0)
    {
        VPointSequence taken;
        for (const VPoint& point : source)
        {
            if (point.coord >= from && point.coord <= to)
                taken.push_back(point);
        }
        points = VPointSpan(taken);
    }
    else
    {
        // Ordered coordinates: the points in range are one stretch of the source. Its near end is bounded by from
        // in a rising source and by to in a falling one; an end bounded as the last one was lies where it did.
        const double nearBound = order > 0 ? from : to;
        const double farBound = order > 0 ? to : from;
        const VPoint* begin = hint.begin;
        if (begin == nullptr || !(nearBound == hint.nearBound))
            begin = order > 0 ? PartitionFrom(source.begin(), source.end(), hint.begin,
                                              [from](const VPoint& p) { return p.coord < from; })
                              : PartitionFrom(source.begin(), source.end(), hint.begin,
                                              [to](const VPoint& p) { return p.coord > to; });
        const VPoint* end = hint.end;
        if (end == nullptr || !(farBound == hint.farBound))
        {
            const VPoint* near = hint.end != nullptr ? hint.end : begin;
            end = order > 0
                      ? PartitionFrom(begin, source.end(), near, [to](const VPoint& p) { return p.coord <= to; })
                      : PartitionFrom(begin, source.end(), near, [from](const VPoint& p) { return p.coord >= from; });
        }
        hint = {begin, end, nearBound, farBound};
        points = source.Sub(begin, end, order);
    }
    return std::allocate_shared<VWave>(VReusingAllocator<VWave>(), VWave{a, b, std::move(points)});
}

VWavePtr MakeWave(const VPoint& a, const VPoint& b, const VPointSpan& source, std::int32_t order)
{
    VStretchHint hint;
    return MakeWave(a, b, source, order, hint);
}

VWavePtr MakeWave(const VPoint& a, const VPoint& b, const VPointSpan& source)
{
    return MakeWave(a, b, source, PointDequeCoordOrder(source));
}
