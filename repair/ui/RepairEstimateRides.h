#pragma once

// The rides of the stored evaluation of a repair, by their file names in msr_trail.

#include <cstdint>
#include <string>
#include <vector>

class VIBDatabase;

// Size 0: no estimate rows; 1: the ride a year after alone; 2: the ride before (empty when the evaluation had
// none) and the ride after; 3: those two and the ride a year after. Fewer than 2 means the rides are unknown.
// A failed query throws.
std::vector<std::wstring> GetEstimateRideNames(VIBDatabase& database, std::int32_t repairId);
