#pragma once

// Curve marks that follow the passport curves of a synthetic ride, for the tests that need marked curves.

#include <filesystem>
#include <vector>

#include "calclib/dataset/testkit/VSyntheticRide.h"

class VDataSet;

namespace testkit
{

// Each curve as a curve of both lists, the curve marking (CURVE_MARKS) and the model curves (MODEL_CURVES): plan
// and level marks at the four corners of its passport shapes (the level's own ramps where the curve gives them) (curvature 50000 / radius, the passport level, signed
// by the orientation). Both lists count as loaded; ABS_COORD must be loaded.
void MarkPassportCurves(VDataSet& data, const VSyntheticRide& ride, const std::vector<VSyntheticCurve>& curves);

// The written ride file of the ride given the curve marking of its passport curves, as the admin program stores
// it; false when the file could not be read or saved.
bool WriteCurveMarking(const std::filesystem::path& file, const VSyntheticRide& ride);

} // namespace testkit
