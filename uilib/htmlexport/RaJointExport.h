#pragma once

// The statement of the joints that the Радиоавионика system delivered for a ride (RA_RAILGAP): one row per
// record, every field of the record in a column of its own.

#include <string>

class VFileName;

// Empty on success, else the message to show.
std::wstring ExportRaJointsHtml(const VFileName& ride, const VFileName& report);
