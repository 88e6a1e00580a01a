/*
 * Collects the passport reference and the loaded series of a ride, then answers lookups by point
 * index. NearestIndex turns a typed coordinate into the index that the other lookups take. The
 * context owns nothing, so it is usable only while the ride and its loaded series stay in place.
 */
#include "admin/dialogs/VOverstepRideContext.h"

#include <cmath>

#include "c4flib/paramdesc/parameters.h"

namespace
{
// A null series and an index past its end both give zero.
template <typename T> T ValueAt(const VTemplateParameter<T>* series, std::uint64_t index)
{
    return series != nullptr && index < series->GetCount() ? series->GetItem(index) : T{};
}
} // namespace

VOverstepRideContext VOverstepRideContext::Of(VDataSet& ride)
{
    VOverstepRideContext context{ride.GetAprinfo()};
    if (ride.IsLoaded(PRM_ABS_COORD))
        context.absCoord = &ride.GetAbsCoord();
    if (ride.IsLoaded(PRM_DPP))
        context.dpp = &ride.GetUlongParameter(PRM_DPP);
    if (ride.IsLoaded(PRM_GPS_LATITUDE))
        context.latitude = &ride.GetDoubleParameter(PRM_GPS_LATITUDE);
    if (ride.IsLoaded(PRM_GPS_LONGITUDE))
        context.longitude = &ride.GetDoubleParameter(PRM_GPS_LONGITUDE);
    if (ride.IsLoaded(PRM_GPS_ALTITUDE))
        context.altitude = &ride.GetDoubleParameter(PRM_GPS_ALTITUDE);
    return context;
}

bool VOverstepRideContext::NearestIndex(double coordinate, std::uint64_t& index) const
{
    if (absCoord == nullptr || absCoord->GetCount() == 0)
        return false;
    // The search gives a neighbour of the coordinate; the nearer of it and its neighbours is the point.
    const std::uint64_t found = absCoord->FindIndex(coordinate, VClamp::On);
    index = found;
    // Starting at 0 when found is 0 keeps the unsigned index from wrapping. With points 10.0, 10.5
    // and 11.0 and coordinate 10.8, a search result of 1 is replaced by 2, as 0.2 is less than
    // 0.3.
    for (std::uint64_t i = found == 0 ? 0 : found - 1; i <= found + 1 && i < absCoord->GetCount(); ++i)
        if (std::abs(absCoord->GetItem(i) - coordinate) < std::abs(absCoord->GetItem(index) - coordinate))
            index = i;
    return true;
}

std::uint32_t VOverstepRideContext::DppAt(std::uint64_t index) const
{
    return ValueAt(dpp, index);
}

double VOverstepRideContext::LatitudeAt(std::uint64_t index) const
{
    return ValueAt(latitude, index);
}

double VOverstepRideContext::LongitudeAt(std::uint64_t index) const
{
    return ValueAt(longitude, index);
}

double VOverstepRideContext::AltitudeAt(std::uint64_t index) const
{
    return ValueAt(altitude, index);
}
