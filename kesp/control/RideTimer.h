#pragma once

// The decoding time of a ride without its pauses, kept by the ride-control thread and read by the user interface.

#include <cstdint>

#include "kesp/acquisition/LockedValue.h"

struct RideTimer
{
    // Seconds counted up to the last Suspend.
    LockedValue<std::int64_t> total{0};
    // Seconds since 1970 when the timer last resumed; 0 while it is stopped.
    LockedValue<std::int64_t> runningSince{0};

    void Reset();
    // Starts counting now, unless it counts already.
    void Resume();
    // Adds the time since the last Resume to total and stops counting; nothing while stopped.
    void Suspend();
    // What the user interface shows: total and, while running, the time since the last Resume.
    std::int64_t Seconds() const;
};
