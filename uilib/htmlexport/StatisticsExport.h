#pragma once

// The deviation statistics of a ride (report kinds 1008 and 1009): one table row per kilometre or per picket of
// the ride's statistics, with its point counts and status, the means and standard deviations of the geometry, the
// zero line, the rail inclination with its classes, the head tilt, the ballast shoulder and the overall figures.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// Which statement: the kilometres (kind 1008) or the pickets (kind 1009).
inline constexpr int KM_STATISTICS = 0;
inline constexpr int PICKET_STATISTICS = 1;

std::wstring ExportKmStatisticsHtml(int selector, const VFileName& ride, const VFileName& report,
                                    const boost::shared_ptr<VIBDatabase>& database);
