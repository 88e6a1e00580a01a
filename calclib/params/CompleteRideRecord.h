#pragma once

// What a frame record gets once its place in the ride is known, the same for a record of the car and for one
// read back from its ride file: the direction of the travel along the coordinate (1 it grows, -1 it falls, 0 not
// known yet) in both fields the chain keeps it, and the mark of a complete record, without which the curve zero
// lines pass the frame by.

#include <cstdint>

#include "calclib/params/VKespParameter.h"

inline void CompleteRideRecord(VKespParameter& record, std::int32_t direction)
{
    record.direction = direction;
    record.moveDirection = direction;
    record.valid = 1;
}
