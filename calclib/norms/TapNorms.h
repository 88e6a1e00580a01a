#pragma once

// The largest permitted ramp of the cross level (the tap) by train category and speed; it does not depend on the
// instruction option.

#include "calclib/norms/DegreeNormModel.h"

struct VTapNormRow
{
    std::int32_t speedCategory12 = 0; // km/h
    std::int32_t speedCategory11 = 0;
    std::int32_t speedOther = 0;     // every category but 11, 12 and the passenger ones
    std::int32_t speedPassenger = 0; // the categories of TapPassengerCategories
    double norm = 0;                 // the largest permitted ramp at up to that speed
};

// Ascending.
inline constexpr std::array<VSpeedCategory, 9> TapPassengerCategories{0, 4, 5, 6, 7, 8, 9, 10, 13};

// In every speed column the speeds never increase from one row to the next.
extern const std::array<VTapNormRow, 20> TapNorms;

// The norm of the row with the smallest column speed at or above the speed (of several such rows, the one nearest
// the end of the table, with the largest norm); 0.0 when the speed is above the column's first row or unset.
double FindTapNorm(VSpeedCategory category, VSpeed speed);
