#pragma once

// One repair project (a REPAIR_PROJECT row) as the repair list shows it: its way, kind, dates and kilometre range,
// and the rides and the date of its stored evaluation. Always held by a shared pointer; the lists share records.

#include <cstdint>
#include <string>

#include "baselib/folders/VFileName.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"

struct VRepairDescription
{
    // 0 in a fresh record; -1 in the record that stands for no selected repair.
    std::int32_t Id = 0;
    std::wstring DirCode;
    std::wstring WayCode;
    std::wstring RepairType;
    // The first and the last day of the works.
    VDateTime StartDate;
    VDateTime EndDate;
    // The way categories before and after the repair.
    std::wstring CategoryBefore;
    std::wstring CategoryAfter;
    // km/h; -1 when not given.
    std::int32_t SpeedBefore = -1;
    // The name of the ruling gradient, followed by " (gradient)" when the gradient is not 0.
    std::wstring RulingGradient;
    // The track machine station.
    std::wstring Pms;
    VWaySection Section;
    // An evaluation of the repair is stored.
    bool IsInBase = false;
    // "dd.mm.yyyy"; empty without an evaluation.
    std::wstring EstimateDate;
    // The rides of the stored evaluation: before and after the works, and a year after them.
    VFileName FileBefore;
    VFileName FileAfter;
    VFileName FileYearAfter;
};
