#pragma once

// The shared speed rules of the oversteps: one step down the instructions' speed scale, and the permitted speed
// of one category at a place by the configured speed source.

#include <utility>
#include <vector>

#include "baselib/types/VSpeeds.h"

class VOverstepSituation;

// The speeds one step of the speed scale lower: the highest row of the instruction's step table that lies below
// the speeds in some category, taken only where it lies below; unset categories stay unset and no speed rises.
// Speeds that no row lies below come back unchanged.
VSpeeds StepDownSpeeds(const VSpeeds& speeds);
// The same step over another table of speed sets, highest first.
VSpeeds StepDownSpeedsOnTable(const VSpeeds& speeds, const std::vector<VSpeeds>& table);
// Lowers the speeds by StepDownSpeeds while the predicate holds for them and a step still changes something; a
// set that no row of the scale lies below would otherwise never leave the loop.
template <class Predicate> void StepDownWhile(VSpeeds& speeds, Predicate holds)
{
    while (holds(speeds))
    {
        VSpeeds lowered = StepDownSpeeds(speeds);
        if (lowered == speeds)
            return;
        speeds = std::move(lowered);
    }
}
// The speed of the category at an absolute coordinate (m) by the developer setting SPEED_CHANGE_ALGORITHM:
// 1 the situation's speeds there, 2 the override or a-priori speeds, any other the speeds over the plan element.
VSpeed GetSpeedsAtCoord(double coord, VSpeedCategory category, const VOverstepSituation& situation);
