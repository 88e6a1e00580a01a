#pragma once

// Way markers that the stages of the frame chain set on frame records for the coordinate correction.

#include <cstdint>

struct VKespParameter;

// Adds the marker to the frame when its type takes part in the coordinate correction and the frame has no
// marker of that type yet; true when it was added.
bool AddWayMarker(VKespParameter& frame, std::int32_t type, std::int32_t value);
