#pragma once

// Values of a point of a parameter over windows of metres around it, for loaders that take one or two windows a
// point (the plan and profile irregularities and their accelerations). The ends are found as the window statistics
// find them (VWindowFinder): on a steady coordinate the lookups of the bounds over the whole ride, by position
// around the point where the coordinate goes back; so a window costs a search and a few blocks of kept totals (the
// parameter's window index and its valid windows), whatever the coordinate does.
//
// The points are taken in order, by one thread.

#include <cstdint>

#include "calclib/params/VAbsCoordData.h"
#include "calclib/signal/VWindowFinder.h"

class VParameter;

class VPointWindows
{
public:
    explicit VPointWindows(const VAbsCoordData& coords);

    // The value of point i less the mean (VParameter::GetMean) of its window of length m; 0 where the window has
    // no mean.
    double DeviationFromMean(VParameter& p, std::uint64_t i, double length) const;
    // Whether the window of w m around point i, its ends clamped to the points within, holds a corrupt point.
    bool HasCorrupt(const VParameter& p, std::uint64_t i, double w);
    // (p[s] - 2 p[i] + p[e]) / w² with s and e the ends w m to each side; 0 unless s < e and both lie in the
    // parameter's non-zero range.
    double SecondDifference(VParameter& p, std::uint64_t i, double w) const;

private:
    const VAbsCoordData& coords;
    VWindowFinder finder;
};
