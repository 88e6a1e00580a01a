#pragma once

// What a ride file tells of its ride besides the frames: the way's passport that the section was recorded on, the
// time and the source of the ride, the header of the file, and the report of a written file for the control source.

#include <filesystem>
#include <optional>
#include <string>

#include "baselib/time/VDateTime.h"
#include "baselib/version/WorkstationId.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "kesp/chain/VSectionWrite.h"

class VDataSet;
class VOptionSet;

namespace ride_file
{
// The passport of the section's "aprInfo" file; an empty one when the file is missing or holds none; nothing when it
// exists but cannot be read.
std::optional<VAprinfo> ReadAprinfo(const std::filesystem::path& path);
// The first plausible time of the "rideTime" file: after 2000-01-01 local time and before now; else the described.
VDateTime RideTime(const VSectionWrite& w, const VDateTime& described);
// The source the section describes; when it names none, the network of the measuring system that recorded it.
std::wstring SourceText(const VSectionWrite& w, const std::wstring& described);
// The report of the written file for the control source: one line of JSON, the way's coordinates from lo to hi.
std::wstring ReportText(const std::wstring& file, const VSectionDescr& descr, const VClientInfo& ids,
                        const VAprinfo& aprinfo, double lo, double hi);
void WriteHeader(VDataSet& data, const VAprinfo& aprinfo, const VOptionSet& options, const VSectionDescr& descr,
                 const VClientInfo& ids, const VDateTime& rideTime, const std::wstring& source, int d, double first,
                 double last);
} // namespace ride_file
