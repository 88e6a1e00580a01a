#pragma once

// The curve sections of a ride found from its adaptive curvature (CURVE_SECTIONS: +1 or -1 on a curve by its
// side, 0 elsewhere), the weight of the level by how much of the track around a frame lies in curve sections
// (LEVEL_WEIGHT, 0 to 1), and the level times that weight (WEIGHTED_LEVEL, mm). One value per frame each,
// computed on demand and never stored.

#include "calclib/params/VParameter.h"

class VDataSet;

class VCurveSections : public VParameter
{
public:
    // True at once when loaded. False, not loaded, when ABS_COORD, AWMA_CURV or COURSE does not load, and with
    // "Не загружены настройки расчета" when the calculation options are not there.
    bool Load(VDataSet& dataSet);
};

class VLevelWeight : public VParameter
{
public:
    // True at once when loaded; false, not loaded, when ABS_COORD or MID_CURV does not load.
    bool Load(VDataSet& dataSet);
};

class VWeightedLevel : public VParameter
{
public:
    // True at once when loaded; false, not loaded, when LEVEL or LEVEL_WEIGHT does not load.
    bool Load(VDataSet& dataSet);
};
