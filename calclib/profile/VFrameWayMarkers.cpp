/*
 * Filters markers by type, then lets emplace keep the first value stored for each type.
 */
#include "calclib/profile/VFrameWayMarkers.h"

#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/params/VKespParameter.h"

bool AddWayMarker(VKespParameter& frame, std::int32_t type, std::int32_t value)
{
    if (!IsWayMarkerTypeEnabled(type))
        return false;
    return frame.wayMarkers.emplace(type, value).second;
}
