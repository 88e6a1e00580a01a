#pragma once

// One repair project as the repair list shows it: a REPAIR_PROJECT row with the names of what it refers to,
// whether an evaluation of it is stored and the rides that evaluation used.

#include "baselib/folders/VFileName.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"

#include <cstdint>
#include <string>

struct VRepairDescription
{
    // 0 in a fresh record; -1 in the record that stands for no selected repair.
    std::int32_t id = 0;
    std::wstring directionCode;
    std::wstring wayCode;
    // ENU_REPAIR_TYPE name.
    std::wstring repairType;
    VDateTime startDate;
    VDateTime endDate;
    // ENU_WAYCAT names of the way category before and after the works.
    std::wstring categoryBefore;
    std::wstring categoryAfter;
    // km/h; -1 when not given.
    std::int32_t speedBefore = -1;
    // ENU_MANAGE_UKLON name, followed by " (" gradient ")" when the gradient is not 0.
    std::wstring rulingGradient;
    // The track machine station.
    std::wstring pms;
    VWaySection section;
    // An evaluation of the repair is stored.
    bool inBase = false;
    // "DD.MM.YYYY" of the evaluation; empty when there is none.
    std::wstring estimateDate;
    VFileName fileBefore;
    VFileName fileAfter;
    VFileName fileYearAfter;
};
