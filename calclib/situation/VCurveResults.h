#pragma once

// Small result records of the curve statistics, speeds and wear.

#include <cstdint>
#include <vector>

#include "baselib/types/VSpeeds.h"

// Unbalanced acceleration (m/s²) at a frame of the ride.
struct VCurveAnpPoint
{
    std::uint64_t index = 0;
    double value = 0;

    friend bool operator==(const VCurveAnpPoint& a, const VCurveAnpPoint& b) = default;
};

// A stretch of a curve in one wear band: band 0 to 3 (bands 1 to 4 of the picket wear condition); rail 1 the
// loaded (UNI_WEAR), 2 the unloaded one (UNI_WEAR_UNLOADED). Coordinates rounded to the metre, wear in mm.
struct VCurveWearStretch
{
    double start = 0;
    double end = 0;
    std::int32_t band = 0;
    std::int32_t rail = 1;
    double maxWear = 0;
};

// Metres of track whose rounded wear lies in (rangeStart, rangeEnd].
struct VWearHistogramEntry
{
    double rangeStart = 0;
    double rangeEnd = 0;
    double density = 0;
};

// A stretch of at least 20 m whose rounded outer-face wear (mm) stays above the threshold.
struct VExtWearStretch
{
    float threshold = 0;
    double start = 0;
    double end = 0;
    double maxWearCoord = 0;
    float maxWear = 0;
};

// A stretch of a curve with one speed, km/h (-1 unset); absolute coordinates, m.
struct VCurveSpeedArea
{
    std::int32_t speed = -1;
    double start = 0;
    double end = 0;

    friend bool operator==(const VCurveSpeedArea& a, const VCurveSpeedArea& b) = default;
};
using VCurveSpeedAreas = std::vector<VCurveSpeedArea>;

// The elevation (mm) of a circular part that gives the least mean unbalanced acceleration (m/s²) at the
// weighted-average speed; not valid when every candidate breaks a norm.
struct VOptimalLevel
{
    double anp = 0;
    double level = 0;
    bool valid = false;
};

// The optimal elevation for a radius (m) and a speed set alone; the acceleration is not given.
VOptimalLevel FindOptimalLevelForRadius(double radius, const VSpeeds& speeds, bool check);
