#pragma once

// The x of the providers over a ride: point i is frame i, x its absolute coordinate (ABS_COORD), metres along
// the ride.

#include <cstdint>

#include "calclib/params/VAbsCoordData.h"

class VDataProvider;

// The coordinate of the first and of the last frame; 0 for a ride without frames.
double FirstRideCoord(const VAbsCoordData& coords);
double LastRideCoord(const VAbsCoordData& coords);

// The y of the point at the frame nearest x (clamped to the ends of the ride); 0 for a ride without frames and
// where the provider has no point at that frame.
double YAtNearestFrame(const VDataProvider& provider, const VAbsCoordData& coords, double x);
