#pragma once

// The results of the extremum and wave finders.

#include <cstdint>
#include <memory>

#include "calclib/signal/VPoint.h"

// A point that is the highest or the lowest within a small window. Not changed after it is made.
struct VExtremum
{
    VPoint point;
    // The finder's whole input buffer when the extremum was found, in order.
    VPointSequence points;
    // +1 for a maximum, -1 for a minimum.
    std::int32_t sign = 0;
    // The wave finder ignores an extremum whose skip is not 0.
    std::int32_t skip = 0;
};

// A stretch between two extremums. Not changed after it is made.
struct VWave
{
    VPoint first;
    VPoint second;
    // The measured points from the smaller end coordinate - 1 m to the larger + 1 m, in source order.
    VPointSequence points;
};

using VExtremumPtr = std::shared_ptr<VExtremum>;
using VWavePtr = std::shared_ptr<VWave>;

// A wave from a to b with its points taken from the source by the ±1 m rule.
VWavePtr MakeWave(const VPoint& a, const VPoint& b, const VPointSequence& source);
