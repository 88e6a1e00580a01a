#pragma once

// Degree norms of gauge narrowing by nominal gauge and the speeds of the place: one table for ЦП-617 and one for
// every other instruction. A narrowing is the number of mm the gauge lies below the nominal gauge.

#include "calclib/norms/DegreeNormModel.h"

struct VNarrowNormRow
{
    VNormInterval narrowing = NoNormValues;
    double nominalGauge = 0; // mm
    VSpeedBand freightBand;
    VSpeedBand maxSpeedBand;
    VDegree degree = 0;
};

// Groups of consecutive rows, one per nominal gauge and pair of speed bands, degrees ascending within a group.
extern const std::array<VNarrowNormRow, 39> NarrowNorms617; // degrees 2 to 4
extern const std::array<VNarrowNormRow, 84> NarrowNorms436; // degrees 1 to 4

// The narrowing interval of the degree: the first row (in table order, no partition) of that degree whose nominal
// gauge is within one unit in the last place of the given one and that holds the place's speeds.
const VNormInterval& FindNarrowNorm(VDegree degree, const VSpeeds& speeds, double nominalGauge);
