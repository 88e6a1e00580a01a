#pragma once

// The statement of the equivalent conicity oversteps of a ride.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// Each overstep with its place, value and threshold, the satellite position and the gauge and rail cant over its
// length; the threshold in force above the table. A passport that does not load is only logged.
std::wstring ExportConicityOverstepsHtml(const VFileName& ride, const VFileName& report,
                                         const boost::shared_ptr<VIBDatabase>& database);
