#pragma once

// The literal form of the penalty-point tables: one line per nominal gauge, speed band, length band and radius
// band, listing its value bands as lower bound and points, the way the instruction prints them. Each band runs
// from its lower bound (included) to the next band's lower bound (excluded), the last one up to the line's upper
// end (excluded).

#include "calclib/norms/VDetectTables.h"

#include <array>
#include <cfloat>
#include <span>

struct VPenaltyBand
{
    double lower = 0; // mm
    std::int32_t points = 0;
};

struct VPenaltyLine
{
    std::int32_t nominalGauge; // mm; 0 for the families without one
    VPenaltyInterval speed;
    zel::interval<double> length;
    zel::interval<double> radius;
    // Ascending; a band of 0 points ends the list (no table gives 0 points).
    std::array<VPenaltyBand, 12> bands;
    double upperEnd = DBL_MAX;
};

// [-DBL_MAX; DBL_MAX]: every length or radius.
inline constexpr zel::interval<double> AnyPenaltyRange{-DBL_MAX, DBL_MAX};

// A table of the rows of the lines in order, each line by ascending value band.
VPenaltyTable PenaltyTableFromLines(std::span<const VPenaltyLine> lines);
