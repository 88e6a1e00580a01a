#pragma once

// The unbalanced lateral acceleration of one train category along a ride (ANP_REAL, m/s²) and its rate of change
// (PSI_REAL, m/s³), from the adaptive curvature and level and the category's passport speeds. One value per frame,
// computed on demand and never stored. High-speed categories take AWMA_CURV and AWMA_LEVEL, every other category
// AWMA_CURV_LOW and AWMA_LEVEL_LOW. Frames on an incomplete curve or an exit to a side track get 0 and their
// corrupt bit.

#include <cstdint>

#include "baselib/types/VSpeeds.h"
#include "calclib/params/VParameter.h"

class VAprinfo;
class VDataSet;

// The speed (km/h) of the category at x, -1 where there is none. With SPEED_CHANGE_ALGORITHM 2 the speed lowered
// along the ramps, else the speed by order. Category 3 is 0.75 of the speed of category 1, rounded to the nearest
// integer (halves to even).
std::int32_t GetAnpSpeedAt(const VAprinfo& aprinfo, VSpeedCategory category, double x);
// As GetAnpSpeedAt, but without the ramps the least speed of the category over [from, to]; the ramps are taken at x.
std::int32_t GetAnpMinSpeedIn(const VAprinfo& aprinfo, VSpeedCategory category, double x, double from, double to);

class VAnpReal : public VParameter
{
public:
    // True at once when loaded. False with "Необходимый параметр не загружен" when the curvature or level of the
    // category does not load. The data set loads ABS_COORD, CURV_FROM_KURS, PLAN_ELEM_LIST and LEVEL first.
    // Frames without a speed give 0.
    bool Load(VDataSet& dataSet, VSpeedCategory category);
};

class VPsiReal : public VParameter
{
public:
    // Window of the rate of change, m.
    static constexpr double Window = 35;

    // True at once when loaded. False with "Необходимый параметр не загружен" when the curvature or level of the
    // category does not load. The rate at a frame is taken between the frames half a window before and after it;
    // frames whose window leaves the ride, and frames without a speed, give 0.
    bool Load(VDataSet& dataSet, VSpeedCategory category);
};
