#pragma once

// Wear, gauge and speed figures of one picket of a curve.

#include <array>
#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/aprinfo/VAprinfo.h"

// Wear of one rail over a picket, mm; the bands are those of the picket wear condition (1 to 4 at index 0 to 3).
struct VCurvePicketRailWear
{
    double max = 0;
    double mean = 0;
    double sd = 0;
    double corrupt = 0;                      // percent of the picket's points
    std::array<double, 4> bandLength{};      // m
    std::array<std::int64_t, 4> bandCount{}; // stretches
};

struct VCurvePicketWear
{
    VPicket picket;
    // The picket's worst wear overstep: value (mm), length (m), coordinate rounded to the metre; 0 when none.
    double overstepValue = 0;
    double overstepLength = 0;
    double overstepCoord = 0;
    VCurvePicketRailWear loaded;   // UNI_WEAR
    VCurvePicketRailWear unloaded; // UNI_WEAR_UNLOADED
    // The gauge of WIDTH_SOURCE, whole mm.
    double widthMax = 0;
    double widthMean = 0;
    double widthSD = 0;
    double widthCorrupt = 0;
    // The lowest passport speeds over the picket; the restriction of the worst wear overstep, else the same.
    VSpeeds passportSpeeds;
    VSpeeds wearSpeeds;
    // Mean radius of the curve element that holds the picket's greatest wear, m; 50000 when none does.
    double radius = 50000;
    // Set by the writers that add the note "нтд".
    bool note = false;
};
