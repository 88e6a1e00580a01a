#pragma once

// The smallest gauge-width ramp that is an overstep, by the greatest speed of the place: one table for ЦП-617 and
// one for every other instruction.

#include "calclib/norms/DegreeNormModel.h"

// Each row's value interval runs from its limit, included, to DBL_MAX.
extern const std::array<VBandNormRow, 6> OtvodWidthNorms617;
extern const std::array<VBandNormRow, 7> OtvodWidthNorms436;

// The first row whose band holds the greatest speed; EmptyNormRow (no ramp is an overstep) when none does.
const VBandNormRow& FindOtvodWidthNorm(const VSpeeds& speeds);
