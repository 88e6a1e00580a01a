#pragma once

// Degree norms of gauge widening by the speeds of the place, the nominal gauge and the curve radius: one table for
// ЦП-617 and one for every other instruction. A widening is the measured gauge minus the nominal gauge, in mm.

#include "calclib/norms/DegreeNormModel.h"

// One row: the widening values of the degree at places of the nominal gauge and curve radius whose greatest speed
// or freight speed lies in the row's band.
struct VWidenNormRow
{
    VDegree degree = 0;
    VSpeedBand maxSpeedBand;
    VSpeedBand freightBand;
    double nominalGauge = 0;             // mm
    VNormInterval radius = NoNormValues; // m
    VNormInterval widening = NoNormValues;

    constexpr VWidenNormRow() = default;
    constexpr VWidenNormRow(const VDegree& degree, const VSpeedBand& maxSpeedBand, const VSpeedBand& freightBand,
                            const double& nominalGauge, const VNormInterval& radius, const VNormInterval& widening)
        : degree(degree), maxSpeedBand(maxSpeedBand), freightBand(freightBand), nominalGauge(nominalGauge),
          radius(radius), widening(widening)
    {
    }
};

extern const std::array<VWidenNormRow, 54> WidenNorms617;  // degrees 2 to 4
extern const std::array<VWidenNormRow, 101> WidenNorms436; // degrees 1 to 4

// The row of the degree that holds the place's speeds, whose nominal gauge is within one unit in the last place of
// the given one and whose radius band holds the radius.
const VWidenNormRow& FindWidenNorm(VDegree degree, const VSpeeds& speeds, double nominalGauge, double radius);
