#pragma once

// Norms of unbalanced lateral acceleration in curves by train category and curve radius, in m/s².

#include "calclib/norms/DegreeNormModel.h"

struct VAnpNormRow
{
    double closeToUnsafe = 0;
    double horizontal = 0;
    double norm = 0;
    VNormInterval radius = NoNormValues; // m
    VSpeedCategory category = 0;
};

extern const std::array<VAnpNormRow, 16> AnpNorms;

// For category 6 ("ласточка") on a radius above 400 m the values come from the option LST_ANP_NORMA, read on every
// call: the norm itself, minus 0.03 close to unsafe, plus 0.2 horizontal. Otherwise the first row of the category
// that holds the radius; with none, the defaults 0.7, 0.65 and 0.9.
double GetAnpNorm(VSpeedCategory category, double radius);
double FindAnpCloseToUnsafeNorm(VSpeedCategory category, double radius);
double GetAnpNormWithMargin(VSpeedCategory category, double radius);
