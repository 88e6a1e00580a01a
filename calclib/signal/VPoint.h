#pragma once

// The point record of the processing chains: one measured position with its value and the facts that
// travel with it. Copied by value.

#include <cstdint>
#include <deque>

struct VPoint
{
    // Absolute coordinate, m.
    double coord = 0;
    double value = 0;
    // The value is unreliable.
    std::uint8_t corrupt = 0;
    // The point lies on an exit to a side track: a second reason for invalidity.
    std::uint8_t sideway = 0;
    std::int32_t dpp = 0;
    std::int32_t ppr_kadr_code = 0;
    std::int32_t ppr_file_code = 0;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    // Time stamp, s.
    double time = 0;

    bool IsValid() const { return corrupt == 0 && sideway == 0; }
};

// Points in arrival order: appended at the back, removed at the front.
using VPointSequence = std::deque<VPoint>;
