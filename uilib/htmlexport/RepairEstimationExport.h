#pragma once

// The repair estimation that the repair program stores in a ride file (report kind 1051), as an HTML page.

#include <string>

class VFileName;

// The page of the ride's REPAIR_ESTIMATION tree, without a byte-order mark; no database is needed. The empty
// text when written, else the reason.
std::wstring ExportRepairEstimationHtml(const VFileName& ride, const VFileName& report);
