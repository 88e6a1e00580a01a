#pragma once

// The statement of the complex estimate of the rail joints of a ride.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// Two rows per joint, the left rail and then the right: place, kinds of the joint, its bars and fastenings, the
// gap, the gap and dip oversteps, the temperature, the steps between the rail ends and the defect counts. The
// passport must come from the database.
std::wstring ExportJointEstimateHtml(const VFileName& ride, const VFileName& report,
                                     const boost::shared_ptr<VIBDatabase>& database);
