#pragma once

// The x of the providers over a ride: point i is frame i, x its absolute coordinate (ABS_COORD), metres along
// the ride.

#include "calclib/params/VAbsCoordData.h"

// The coordinate of the first and of the last frame; 0 for a ride without frames.
double FirstRideCoord(const VAbsCoordData& coords);
double LastRideCoord(const VAbsCoordData& coords);
