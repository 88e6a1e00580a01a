#pragma once

// The a-priori (passport) data of a ride's range as one page, for the main way or the station way of the ride.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// What ExportAprinfoHtml reports on.
inline constexpr int APRINFO_EXPORT_MAIN_WAY = 0;
inline constexpr int APRINFO_EXPORT_STATION_WAY = 1;

// Empty when the page was saved, else what went wrong.
std::wstring ExportAprinfoHtml(int selector, const VFileName& ride, const VFileName& report,
                               const boost::shared_ptr<VIBDatabase>& database);
