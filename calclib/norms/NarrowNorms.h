#pragma once

// Degree norms of gauge narrowing by nominal gauge and the speeds of the place: one table for ЦП-617 and one for
// every other instruction. A narrowing is the number of mm the gauge lies below the nominal gauge.

#include "calclib/norms/DegreeNormModel.h"

// One row: the narrowing values of the degree at places of the nominal gauge whose greatest speed or freight speed
// lies in the row's band.
struct VNarrowNormRow
{
    VDegree degree = 0;
    VSpeedBand maxSpeedBand;
    VSpeedBand freightBand;
    double nominalGauge = 0; // mm
    VNormInterval narrowing = NoNormValues;

    constexpr VNarrowNormRow() = default;
    constexpr VNarrowNormRow(const VDegree& degree, const VSpeedBand& maxSpeedBand, const VSpeedBand& freightBand,
                             const double& nominalGauge, const VNormInterval& narrowing)
        : degree(degree), maxSpeedBand(maxSpeedBand), freightBand(freightBand), nominalGauge(nominalGauge),
          narrowing(narrowing)
    {
    }
};

// Groups of consecutive rows, one per nominal gauge and pair of speed bands, degrees ascending within a group.
extern const std::array<VNarrowNormRow, 39> NarrowNorms617; // degrees 2 to 4
extern const std::array<VNarrowNormRow, 84> NarrowNorms436; // degrees 1 to 4

// The narrowing interval of the degree: the first row (in table order, no partition) of that degree whose nominal
// gauge is within one unit in the last place of the given one and that holds the place's speeds.
const VNormInterval& FindNarrowNorm(VDegree degree, const VSpeeds& speeds, double nominalGauge);
