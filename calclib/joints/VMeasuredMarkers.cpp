// The way markers that a ride itself measured: curves in its curvature, kilometre posts marked by the operator,
// RFID tags read under the car and the crossings of whole degrees of latitude or longitude.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/aprinfo/VWayMarkerCollectors.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VFindCurve.h"

namespace
{
// 10800 / pi, about 3437.75; dividing arc minutes by it gives radians.
constexpr double ARC_MINUTES_PER_RADIAN = 180.0 * 60.0 / std::numbers::pi;
constexpr double DEGREES_PER_RADIAN = 180.0 / std::numbers::pi;
// Operator-mark flag of a kilometre post.
constexpr std::size_t KM_POST_FLAG = 6;
// A kilometre post farther than this from both neighbouring kilometre starts is not bound, m.
constexpr double KM_POST_REACH = 500;

// Where marker positions are taken from. With None, curves, posts and tags are still collected but
// get no position, and degree lines are skipped.
enum class VPositionSource
{
    None,
    Gps,
    Bins,
};

// The measured markers share the ride's time, their source and the position of their point.
class VMeasuredMarkerCollector
{
public:
    // The source is chosen last because ChooseSource reads dataSet; the members are initialized in
    // the order of their declaration, so source has to stay declared after it.
    VMeasuredMarkerCollector(VWayMarkerList& list, VDataSet& dataSet)
        : list(list), dataSet(dataSet), coords(dataSet.GetAbsCoord()), source(ChooseSource())
    {
    }

    void CollectCurves();
    void CollectKmPosts();
    void CollectRfid();
    void CollectDegreeLines();

private:
    VPositionSource ChooseSource();
    // Points with a coordinate and a position: a damaged position series may be shorter than the coordinate.
    std::uint64_t PositionCount();
    double Latitude(std::uint64_t i);
    double Longitude(std::uint64_t i);
    void Add(VWayMarker marker, std::uint64_t positionIndex);
    std::uint64_t Count() const { return coords.GetCount(); }

    VWayMarkerList& list;
    VDataSet& dataSet;
    VAbsCoordData& coords;
    VPositionSource source;
};

// A source counts only if both of its series are loaded and the options select it. A loaded pair
// that is not selected is not used as a substitute.
VPositionSource VMeasuredMarkerCollector::ChooseSource()
{
    const VDetectOptions& options = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    if (dataSet.IsLoaded(PRM_GPS_LATITUDE) && dataSet.IsLoaded(PRM_GPS_LONGITUDE) &&
        options.CoordinateSourceIs(L"GPS"))
        return VPositionSource::Gps;
    if (dataSet.IsLoaded(PRM_LATITUDE) && dataSet.IsLoaded(PRM_LONGITUDE) &&
        options.CoordinateSourceIs(L"БИНС"))
        return VPositionSource::Bins;
    return VPositionSource::None;
}

std::uint64_t VMeasuredMarkerCollector::PositionCount()
{
    if (source == VPositionSource::Gps)
        return std::min({Count(), dataSet.GetDoubleParameter(PRM_GPS_LATITUDE).GetCount(),
                         dataSet.GetDoubleParameter(PRM_GPS_LONGITUDE).GetCount()});
    if (source == VPositionSource::Bins)
        return std::min({Count(), dataSet.GetParameter(PRM_LATITUDE).GetCount(),
                         dataSet.GetParameter(PRM_LONGITUDE).GetCount()});
    return 0;
}

// The caller keeps i below PositionCount, which covers the series read here.
double VMeasuredMarkerCollector::Latitude(std::uint64_t i)
{
    if (source == VPositionSource::Gps)
        return dataSet.GetDoubleParameter(PRM_GPS_LATITUDE).GetItem(i);
    if (source == VPositionSource::Bins)
        return dataSet.GetParameter(PRM_LATITUDE).GetItem(i);
    return 0;
}

double VMeasuredMarkerCollector::Longitude(std::uint64_t i)
{
    if (source == VPositionSource::Gps)
        return dataSet.GetDoubleParameter(PRM_GPS_LONGITUDE).GetItem(i);
    if (source == VPositionSource::Bins)
        return dataSet.GetParameter(PRM_LONGITUDE).GetItem(i);
    return 0;
}

// Takes the marker by value, so the position filled in here does not reach the caller's object.
// Beyond the positions the marker is still added, with latitude and longitude as they were. The
// position index is separate from marker.index, since the two may differ.
void VMeasuredMarkerCollector::Add(VWayMarker marker, std::uint64_t positionIndex)
{
    if (positionIndex < PositionCount())
    {
        marker.latitude = Latitude(positionIndex);
        marker.longitude = Longitude(positionIndex);
    }
    marker.timestamp = dataSet.GetRideDate();
    marker.source = L"измерения";
    list.AddUnique(marker);
}

// Feeds the curvature point by point to the finder and turns each finished run that is long enough
// and turns far enough into two markers, type 2 at its start and type 3 at its end.
void VMeasuredMarkerCollector::CollectCurves()
{
    if (!dataSet.IsLoaded(PRM_CURV) || !dataSet.IsLoaded(PRM_KURS))
        return;
    VParameter& curv = dataSet.GetParameter(PRM_CURV);
    VParameter& kurs = dataSet.GetParameter(PRM_KURS);
    // The three series may differ in length; only points present in all of them are used.
    const std::uint64_t n = std::min({Count(), curv.GetCount(), kurs.GetCount()});
    const VCalcOptions& options = VCalcOptions::Instance();
    const double minLength = options.GetVar(L"MIN_CURVE_LENGTH").GetValue<double>();

    VFindCurve finder(1.0);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        VPoint point;
        // A corrupt point is passed on with its flag instead of being left out.
        point.InitFlagged(coords.GetItem(i), curv.GetItem(i), curv.IsCorrupt(i) ? 1 : 0);
        finder.Put(point);
        // One point may finish several runs or none, so the queue is emptied after each Put. A
        // continue below still executes Pop, which removes a rejected run.
        for (; finder.HasData(); finder.Pop())
        {
            const VProtoCurve& run = finder.Front();
            const double start = run.GetStart();
            const double end = run.GetEnd();
            const std::uint64_t w = coords.FindIndex(start, VClamp::On);
            const std::uint64_t x = coords.FindIndex(end, VClamp::On);
            // FindIndex clamps to the coordinates, but the heading series may end earlier, and it
            // is read at both indices next.
            if (w >= n || x >= n)
                continue;
            // The turn of the curve is the heading difference between its ends; the sign is
            // dropped here and comes back from the mean curvature.
            const double angle = std::fabs(kurs.GetItem(x) - kurs.GetItem(w));
            const double length = std::fabs(end - start);
            const double direction = run.GetMean() > 0 ? 1.0 : -1.0;
            const VCurveAngleBound bound = dataSet.GetAprinfo().SpeedsCover(start, end) ? VCurveAngleBound::Lower
                                                                                        : VCurveAngleBound::Upper;
            // The limit is cut to whole arc minutes before conversion: 90.7 becomes 90, which is
            // about 0.0262 radians.
            const double limit = std::trunc(options.GetCurveAngleLimit(bound)) / ARC_MINUTES_PER_RADIAN;
            // Both limits must be exceeded; a curve exactly at either one is rejected.
            if (angle <= limit || length <= minLength)
                continue;
            VWayMarker marker;
            // A turn of 0.5 radians gives 5000, or -5000 when the mean curvature is not positive.
            // Both markers of the curve carry this id.
            marker.id = std::llround(direction * angle * 10000);
            marker.type = 2;
            marker.index = static_cast<std::int64_t>(w);
            marker.abscoord = start;
            Add(marker, w);
            // The object is reused for the end, so id stays while type, index and coordinate are
            // replaced.
            marker.type = 3;
            marker.index = static_cast<std::int64_t>(x);
            marker.abscoord = end;
            Add(marker, x);
        }
    }
}

// Binds each operator mark of a kilometre post to the nearer of two kilometre starts: that of the
// kilometre it lies in and that of the next one with a length.
void VMeasuredMarkerCollector::CollectKmPosts()
{
    if (!dataSet.IsLoaded(PRM_OP_MARKS))
        return;
    const VAprinfo& aprinfo = dataSet.GetAprinfo();
    for (const VOpMark& mark : dataSet.GetOpMarkList().GetRecords())
    {
        // The index is checked before it is used to read the coordinate.
        if (!mark.flags[KM_POST_FLAG] || mark.index >= Count())
            continue;
        const double z = coords.GetItem(mark.index);
        const std::int32_t km = aprinfo.GetWayCoord(z).km;
        const double a = aprinfo.GetAbsCoord(VWayCoord(km, 0));
        // The last kilometre number has no next post.
        constexpr std::int32_t LastKm = std::numeric_limits<std::int32_t>::max();
        std::int32_t next = km;
        // Infinity makes the missing next post lose every comparison, so the last kilometre can
        // only be bound to its own start.
        double b = std::numeric_limits<double>::infinity();
        if (km < LastKm)
        {
            next = km + 1;
            // Kilometres without length are passed over: after 12, with 13 empty, the next post is
            // 14. The limit test stands first so that next cannot overflow.
            while (next < LastKm && aprinfo.IsKmInRange(next) && aprinfo.GetKmLength(next) <= 0)
                ++next;
            b = aprinfo.GetAbsCoord(VWayCoord(next, 0));
        }
        // Matters for kilometres longer than 1000 m: in one of 1400 m, a mark in the middle is 700
        // m from both starts and is dropped.
        if (std::fabs(a - z) > KM_POST_REACH && std::fabs(b - z) > KM_POST_REACH)
            continue;
        VWayMarker marker;
        marker.type = 1;
        // With starts 200 m and 800 m away the post gets the current number, with 600 m and 400 m
        // the next one. Equal distances also give the next.
        marker.id = std::fabs(a - z) < std::fabs(b - z) ? km : next;
        marker.abscoord = z;
        // The index is looked up from the coordinate, while the position below is read at the
        // mark's own index.
        marker.index = static_cast<std::int64_t>(coords.FindIndex(z, VClamp::On));
        Add(marker, mark.index);
    }
}

void VMeasuredMarkerCollector::CollectRfid()
{
    if (!dataSet.IsLoaded(PRM_RFID))
        return;
    for (const VSpalaMarker& tag : dataSet.GetSpalaMarkerList().GetRecords())
    {
        if (tag.index >= Count())
            continue;
        VWayMarker marker;
        marker.type = 5;
        // Goes through an unsigned 32-bit number, so a value of -1 becomes 4294967295.
        marker.id = static_cast<std::uint32_t>(tag.value);
        marker.index = static_cast<std::int64_t>(tag.index);
        marker.abscoord = coords.GetItem(tag.index);
        Add(marker, tag.index);
    }
}

// Compares the whole degrees of neighbouring points and adds a marker at the second point when
// either number changes, for example between 55.999 and 56.001 degrees.
void VMeasuredMarkerCollector::CollectDegreeLines()
{
    if (source == VPositionSource::None)
        return;
    const bool gps = source == VPositionSource::Gps;
    const bool speedLoaded = dataSet.IsLoaded(PRM_SPEED);
    const double moveDirection = static_cast<std::int8_t>(dataSet.GetMoveDirection());
    double lastLatitude = 0;
    double lastLongitude = 0;
    const std::uint64_t n = PositionCount();
    for (std::uint64_t i = 0; i < n; ++i)
    {
        const double latitude = Latitude(i);
        const double longitude = Longitude(i);
        // The absolute value makes both hemispheres count alike: -55.3 and 55.3 degrees both give
        // 55, so a change of sign alone is no crossing.
        const double latitudeDegrees = std::floor(std::fabs(latitude) * DEGREES_PER_RADIAN);
        const double longitudeDegrees = std::floor(std::fabs(longitude) * DEGREES_PER_RADIAN);
        // The first point has no predecessor, and the zeros set above must not be taken for one.
        const bool changed = i > 0 && (latitudeDegrees != lastLatitude || longitudeDegrees != lastLongitude);
        // Updated before the continue, so that each point is compared with its direct neighbour.
        lastLatitude = latitudeDegrees;
        lastLongitude = longitudeDegrees;
        if (!changed)
            continue;
        VWayMarker marker;
        marker.type = 8;
        marker.index = static_cast<std::int64_t>(i);
        marker.id = GnssMarkerId(latitude, longitude);
        marker.abscoord = coords.GetItem(i);
        if (gps && speedLoaded && i < dataSet.GetParameter(PRM_SPEED).GetCount())
        {
            const double v = dataSet.GetParameter(PRM_SPEED).GetItem(i);
            // Moves the coordinate against the travel by an amount that grows faster than the
            // speed: at 20 it is (0.75 + 0.3) * 20 = 21. Index, latitude and longitude stay those
            // of point i. Without a speed value the coordinate is left unshifted.
            marker.abscoord -= (0.75 + 0.015 * std::fabs(v)) * v * moveDirection;
        }
        Add(marker, i);
    }
}
} // namespace

// Fills the list from the ride's own measurements and returns true in every case, even if no
// marker was found. A list already loaded is left untouched.
bool CorrectCoordinatesByMarkers(VWayMarkerList& list, VDataSet& dataSet)
{
    if (list.IsLoaded())
        return true;
    VMeasuredMarkerCollector collector(list, dataSet);
    collector.CollectCurves();
    collector.CollectKmPosts();
    collector.CollectRfid();
    collector.CollectDegreeLines();
    // Called once, after the last collector has added its markers.
    list.Finish();
    return true;
}
