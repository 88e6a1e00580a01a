#pragma once

// The stored evaluation of a repair: whether there is one, its rides by their file names in msr_trail, and the date
// of a registered ride. Each query runs in a transaction of its own; a failed query throws.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/time/VDateTime.h"

class VIBDatabase;

// A repair_estim row of the repair exists.
bool HasRepairEstimate(VIBDatabase& database, std::int32_t repairId);

// Size 0: no estimate rows; 1: the ride a year after alone; 2: the ride before (empty when the evaluation had
// none) and the ride after; 3: those two and the ride a year after. Fewer than 2 means the rides are unknown.
std::vector<std::wstring> GetEstimateRideNames(VIBDatabase& database, std::int32_t repairId);
// The date_trail of the ride of that bare file name; all fields 0 when msr_trail has no row of it.
VDateTime GetRideDate(VIBDatabase& database, const std::wstring& fileName);
