#pragma once

// One way of a direction with its extent: the item of the ways chosen in a direction tree and of the way list of
// a trolley ride import. An empty item has empty codes and both ends at 0 km 0 m.

#include <string>

#include "baselib/types/VWayCoord.h"

struct VWaySectionItem
{
    std::wstring directionCode;
    std::wstring wayCode;
    VWayCoord start;
    VWayCoord end;
};
