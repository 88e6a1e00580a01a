#pragma once

// The scale of a progress bar over many items: the bar counts item >> shift, so that its range stays at most 1000
// steps however many items there are.

#include <cstdint>

// The smallest shift that brings the count to at most 1000.
inline unsigned ProgressShift(std::uint64_t count)
{
    unsigned shift = 0;
    while ((count >> shift) > 1000)
        ++shift;
    return shift;
}
