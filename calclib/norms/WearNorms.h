#pragma once

// The largest permitted rail wear by the greatest speed of the place and the curve radius (ЦДИ-436/р); it does
// not depend on the instruction option.

#include "calclib/norms/DegreeNormModel.h"

struct VWearNormRow
{
    double norm = 0;                     // mm; DBL_MAX where wear is not limited
    VNormInterval radius = NoNormValues; // m
    VSpeedBand freightBand;              // kept with the row, not consulted
    VSpeedBand maxSpeedBand;
};

extern const std::array<VWearNormRow, 12> WearNorms;

// The norm of the row whose band holds the greatest speed and whose radius band holds the radius (at most one
// does); DBL_MAX (no limit) when none does.
double FindWearNorm(const VSpeeds& speeds, double radius);
