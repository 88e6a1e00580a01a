#pragma once

// The speed at which a wheel climbs the level ramp (CLIMBING_SPEED, mm/s): the slope of the level over 20 m
// around a frame times the greatest passport speed there. One value per frame, computed on demand and never
// stored.

#include "calclib/params/VParameter.h"

class VDataSet;

class VClimbingSpeed : public VParameter
{
public:
    // Length of the level window, m.
    static constexpr double Window = 20;

    // True at once when loaded; false with "Необходимый параметр не загружен" when LEVEL is not loaded. The data
    // set loads ABS_COORD and LEVEL first. Frames whose window leaves the ride, and frames without a speed,
    // give 0.
    bool Load(VDataSet& dataSet);
};
