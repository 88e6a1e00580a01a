#pragma once

// The ride point nearest a coordinate. VAbsCoordData::FindIndex gives a neighbour of the coordinate, not
// always the nearer one; the profile places marks and windows on the nearer.

#include <cstdint>

#include "calclib/params/VAbsCoordData.h"

// BAD_INDEX without clamp for a coordinate outside the ride, or for an empty ride.
inline std::uint64_t NearestPoint(const VAbsCoordData& coords, double x, VClamp clamp)
{
    const std::uint64_t i = coords.FindIndex(x, clamp);
    const std::uint64_t n = coords.GetCount();
    if (i >= n)
        return BAD_INDEX;
    std::uint64_t best = i;
    double distance = x > coords.GetItem(i) ? x - coords.GetItem(i) : coords.GetItem(i) - x;
    for (const std::uint64_t j : {i - 1, i + 1})
    {
        if (j >= n) // i - 1 of point 0 wraps past n
            continue;
        const double d = x > coords.GetItem(j) ? x - coords.GetItem(j) : coords.GetItem(j) - x;
        if (d < distance)
        {
            best = j;
            distance = d;
        }
    }
    return best;
}
