#pragma once

// Two debug-and-list statements of the PPR gauge and rail position: the rail cant and inclination summarised by
// track area of one rail and fastening type, and the ride's rail pressing-out oversteps.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// Empty on success, else the message to show.
std::wstring ExportPrNpkHtml(const VFileName& ride, const VFileName& report,
                             const boost::shared_ptr<VIBDatabase>& database);
std::wstring ExportPressedSectionsHtml(const VFileName& ride, const VFileName& report,
                                       const boost::shared_ptr<VIBDatabase>& database);
