#pragma once

// Norms that the instructions give as fixed rules instead of tables, and the value intervals that the penalty
// tables are written with.

#include "calclib/norms/DegreeNormModel.h"

// The limit of the rate of change of unbalanced acceleration: 0.9 for category 8 ("алгр(нк)"), else 0.6.
double GetPsiNorm(VSpeedCategory category);
// The joint-gap norm, mm, by the greatest speed of the set: 25 above 100 km/h, 27 above 60, 31 above 25, else 36
// (an unset greatest speed included).
double GetZazorNorm(const VSpeeds& speeds);
// The creep norm of continuous welded rail, mm, by curve radius (m): 20 below 300, 25 below 350, 30 below 400, 35
// below 2000, else 40 (NaN included).
double GetCreepNorm(double radius);

// [x; x + 1): the whole-number value x.
VNormInterval MakeValueInterval(double x);
// [min(a, b); max(a, b) + 1): the whole numbers from a to b in either order.
VNormInterval MakeValueRangeInterval(double a, double b);
// [x; DBL_MAX): x and everything above it.
VNormInterval MakeValueAndAboveInterval(double x);
