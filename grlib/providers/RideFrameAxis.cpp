/*
 * Reads both ends of a ride's coordinate axis, guarding against empty rides.
 */
#include "grlib/providers/RideFrameAxis.h"

double FirstRideCoord(const VAbsCoordData& coords)
{
    return coords.GetCount() == 0 ? 0 : coords.GetItem(0);
}

double LastRideCoord(const VAbsCoordData& coords)
{
    return coords.GetCount() == 0 ? 0 : coords.GetLast();
}
