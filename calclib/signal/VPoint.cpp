/*
 * Fills point records and answers questions about runs of points held in a sequence or a span.
 * Queries offered for both containers share templates in the anonymous namespace, and the
 * nearest-point search on a span turns to binary search when the span knows its coordinate order.
 * Span length, range and middle are taken from the first and last points alone, so they describe
 * the whole run when its coordinates are monotonic. A returned point is a reference into the
 * caller's container, which must outlive it.
 */
#include "calclib/signal/VPoint.h"

#include "calclib/signal/VPointSpan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/numeric/RunningStatistics.h"

void VPoint::Init(double coordinate, double pointValue)
{
    *this = VPoint{};
    coord = coordinate;
    value = pointValue;
}

void VPoint::InitFlagged(double coordinate, double pointValue, std::uint8_t corruptFlag)
{
    // Init resets the whole record, so the flag has to be set after it.
    Init(coordinate, pointValue);
    corrupt = corruptFlag;
}

void VPoint::InitFull(double coordinate, double pointValue, std::uint8_t corruptFlag, std::uint8_t sidewayFlag,
                      std::int32_t dppCount, std::int32_t pprKadrCode, std::int32_t pprFileCode, double gpsLatitude,
                      double gpsLongitude, double gpsAltitude, double timeStamp)
{
    // There is no reset here: each field is assigned in turn, so a field added to VPoint needs a
    // line here too, or a reused record keeps its old value.
    coord = coordinate;
    value = pointValue;
    corrupt = corruptFlag;
    sideway = sidewayFlag;
    dpp = dppCount;
    ppr_kadr_code = pprKadrCode;
    ppr_file_code = pprFileCode;
    latitude = gpsLatitude;
    longitude = gpsLongitude;
    altitude = gpsAltitude;
    time = timeStamp;
}

double PointDequeSpan(const VPointSequence& points)
{
    // The absolute value serves falling coordinates as well: 105 down to 100 gives 5.
    return points.empty() ? 0.0 : std::fabs(points.back().coord - points.front().coord);
}

double PointDequeMidCoord(const VPointSequence& points)
{
    return (points.front().coord + points.back().coord) / 2;
}

const VPoint& PointDequeMiddlePoint(const VPointSequence& points)
{
    // Middle by distance, not by index: coordinates 0, 1, 2, 10 have the mid coordinate 5, and the
    // point at 2 is returned.
    return PointDequeNearestPoint(points, PointDequeMidCoord(points));
}

namespace
{
// The operations shared by point sequences and point spans.
template <class Points> const VPoint& NearestPoint(const Points& points, double coordinate)
{
    const VPoint* best = &points.front();
    for (const VPoint& point : points)
    {
        // The strict comparison keeps the earlier point on equal distance.
        if (std::fabs(point.coord - coordinate) < std::fabs(best->coord - coordinate))
            best = &point;
    }
    return *best;
}

template <class Points> zel::interval<double> CoordRange(const Points& points)
{
    const double a = points.front().coord;
    const double b = points.back().coord;
    return zel::interval<double>(std::min(a, b), std::max(a, b), true, true);
}

template <class Points> bool AllValid(const Points& points)
{
    for (const VPoint& point : points)
    {
        if (!point.IsValid())
            return false;
    }
    return true;
}
} // namespace

const VPoint& PointDequeNearestPoint(const VPointSequence& points, double coordinate)
{
    return NearestPoint(points, coordinate);
}

const VPoint& PointDequeNearestPoint(const VPointSpan& points, double coordinate)
{
    const std::optional<std::int32_t> order = points.KnownOrder();
    if (!order || *order == 0)
        return NearestPoint(points, coordinate);
    // Ordered coordinates: the distances fall up to the first point not before the coordinate and rise from
    // there on, so the nearest is that point or the earliest of those as near as the one just before it.
    const double sign = *order;
    // Multiplying by the sign turns falling coordinates into rising ones, so one predicate serves
    // both directions.
    const VPoint* reached = std::partition_point(points.begin(), points.end(), [coordinate, sign](const VPoint& p)
                                                 { return sign * p.coord < sign * coordinate; });
    if (reached == points.begin())
        return *reached;
    const double before = std::fabs((reached - 1)->coord - coordinate);
    // On a tie the point before wins: for 15 between 10 and 20 both distances are 5, and 10 is
    // returned.
    if (reached != points.end() && std::fabs(reached->coord - coordinate) < before)
        return *reached;
    // Steps back over repeated coordinates to the earliest. For 14 in 10, 10, 20 the distance
    // before is 4 and the search stops at the first 10; if no earlier point is as near, it ends on
    // reached - 1 itself.
    return *std::partition_point(points.begin(), reached - 1, [coordinate, before](const VPoint& p)
                                 { return std::fabs(p.coord - coordinate) > before; });
}

zel::interval<double> PointDequeRange(const VPointSequence& points)
{
    return CoordRange(points);
}

zel::interval<double> PointDequeRange(const VPointSpan& points)
{
    return CoordRange(points);
}

double PointDequeMeanValid(const VPointSequence& points)
{
    double sum = 0;
    double count = 0;
    for (const VPoint& point : points)
    {
        // Only the corrupt flag excludes a point; one flagged sideway still counts, unlike in
        // AllValid.
        if (point.corrupt == 0)
        {
            sum += point.value;
            count += 1;
        }
    }
    return count == 0 ? std::numeric_limits<double>::quiet_NaN() : sum / count;
}

double PointDequeRmsValid(const VPointSequence& points)
{
    VMeanVariance statistics;
    for (const VPoint& point : points)
    {
        if (point.corrupt == 0)
            statistics.Add(point.value);
    }
    // The spread about the mean, not the root of the mean square: values 5 and 5 give 0.
    return std::sqrt(statistics.variance);
}

bool PointDequeHasCorrupt(const VPointSequence& points)
{
    for (const VPoint& point : points)
    {
        if (point.corrupt != 0)
            return true;
    }
    return false;
}

bool PointDequeAllValid(const VPointSequence& points)
{
    return AllValid(points);
}

bool PointDequeAllValid(const VPointSpan& points)
{
    return AllValid(points);
}

const VPoint& PointDequeMaxPoint(const VPointSequence& points)
{
    const VPoint* best = &points.front();
    for (const VPoint& point : points)
    {
        if (point.value > best->value)
            best = &point;
    }
    return *best;
}

double PointDequeMaxValue(const VPointSequence& points)
{
    return PointDequeMaxPoint(points).value;
}

double PointDequeMaxCoord(const VPointSequence& points)
{
    // The coordinate where the value peaks, not the largest coordinate.
    return PointDequeMaxPoint(points).coord;
}

const VPoint& PointDequeMinPoint(const VPointSequence& points)
{
    const VPoint* best = &points.front();
    for (const VPoint& point : points)
    {
        if (point.value < best->value)
            best = &point;
    }
    return *best;
}

double PointDequeMinValue(const VPointSequence& points)
{
    return PointDequeMinPoint(points).value;
}

double PointDequeMaxAbsValue(const VPointSequence& points)
{
    // The largest magnitude lies at one of the two extremes: values from -7 to 3 give 7.
    return std::max(std::fabs(PointDequeMaxValue(points)), std::fabs(PointDequeMinValue(points)));
}

void PointDequeAppendOrdered(VPointSequence& target, const VPointSequence& source)
{
    if (source.empty())
        return;
    // Only the end points decide the direction, so a single point or equal end coordinates go to
    // the front. The source must be a different sequence from the target, as a deque cannot insert
    // a range of itself.
    if (source.back().coord > source.front().coord)
        target.insert(target.end(), source.begin(), source.end());
    else
        target.insert(target.begin(), source.begin(), source.end());
}

double PointCoordDistance(const VPoint& a, const VPoint& b)
{
    return std::fabs(a.coord - b.coord);
}
