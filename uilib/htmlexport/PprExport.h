#pragma once

// Two statements on the rail cross-section (PPR) measurements of a ride: the statistics of its wear, gauge,
// inclination and tilt parameters per picket (report kind 1040), and its cross-section pictures, each saved as a
// PNG file in the picture folder beside the page and shown through a link (report kind 1041).

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

std::wstring ExportPprStatisticsHtml(const VFileName& ride, const VFileName& report,
                                     const boost::shared_ptr<VIBDatabase>& database);
std::wstring ExportPprGraphsHtml(const VFileName& ride, const VFileName& report,
                                 const boost::shared_ptr<VIBDatabase>& database);
