#pragma once

// Degree norms of pit, distortion and level oversteps by the speeds of the place: one table for ЦП-617 and one for
// every other instruction. Values in mm.

#include "calclib/norms/DegreeNormModel.h"

struct VGeometryNormRow
{
    VNormInterval pit = NoNormValues;
    VNormInterval distortion = NoNormValues;
    VNormInterval level = NoNormValues;
    VSpeedBand freightBand;
    VSpeedBand maxSpeedBand;
    VDegree degree = 0;
};

// Degrees 2 to 4 only.
extern const std::array<VGeometryNormRow, 15> GeometryNorms617;
extern const std::array<VGeometryNormRow, 30> GeometryNorms436;

// The interval of the degree for the speed set. A pit is looked up for 0 <= length <= 6 m and a distortion for
// 0 < length <= 20 m; other lengths (and NaN) give EmptyNormRow. The conditions pass their candidate's length
// rounded half up and raised to 1 m, the overstep constructors the overstep's own length.
const VNormInterval& FindPitNorm(VDegree degree, const VSpeeds& speeds, double length);
const VNormInterval& FindDistortionNorm(VDegree degree, const VSpeeds& speeds, double length);
const VNormInterval& FindLevelNorm(VDegree degree, const VSpeeds& speeds);

// The highest degree whose pit (4 down to 0) or distortion (4 down to 1) interval holds the value at the speeds and
// length, as FindPitNorm and FindDistortionNorm give them degree by degree; -1 when none holds it.
VDegree FindPitDegree(const VSpeeds& speeds, double length, double value);
VDegree FindDistortionDegree(const VSpeeds& speeds, double length, double value);

// The least lower end of the pit intervals (degrees 0 to 4) and of the distortion intervals (degrees 1 to 4) of
// the table in force: FindPitDegree and FindDistortionDegree give -1 to any lower value at every speeds and length.
double LeastPitNorm();
double LeastDistortionNorm();
