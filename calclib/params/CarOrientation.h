#pragma once

// The orientation of the car in a ride, which the sign of its speed tells: +1 when it runs forward (speed above 0),
// -1 when it runs backward (below 0), 0 when the speed does not tell (the car does not move). The gauge source
// "авто" (the back channel for +1, the front one otherwise) and the chord arms of the rich calculation follow it.
// A ride file takes it from its speed when it is opened and gives it to every frame record of the ride; the on-board
// binder gives each record the orientation of the last frame that moved, so that the chain evaluates the frames of a
// ride as the re-decoding of its file does.

#include <cstdint>

inline std::int32_t CarOrientationOfSpeed(double speed)
{
    return speed > 0 ? 1 : (speed < 0 ? -1 : 0);
}
