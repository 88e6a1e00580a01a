#pragma once

// The two points of the line that maps the odometer (DPP) count to the absolute coordinate, kept by the ride
// control from its frame records for the coordinate server: the first point of the ride, and a second one that
// moves on every 100 m.

#include <array>
#include <cstdint>
#include <optional>

// dpp1, abs1, dpp2, abs2.
using VDppPair = std::array<double, 4>;

class DppPointTracker
{
public:
    // True when the second point was set or moved: the pair is then published again.
    bool Add(double x, std::uint32_t dpp);
    // The pair of the points held; a second point fewer than 200 pulses after the first is made up 2000 pulses
    // and 96 m on, in the direction of the second point. All zero before the first point.
    VDppPair GetPair() const;

private:
    struct VPoint
    {
        double x;
        std::uint32_t dpp;
    };
    std::optional<VPoint> first;
    std::optional<VPoint> second;
};
