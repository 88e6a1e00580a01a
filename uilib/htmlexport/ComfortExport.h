#pragma once

// The passenger comfort statements of a ride: the comfort index of every transition curve of its curves, and the
// oversteps of the comfort indicator at discrete events; each row with the car's actual speed over its stretch
// and the permitted speeds.

#include <string>

#include <boost/shared_ptr.hpp>

class VDataSet;
class VFileName;
class VIBDatabase;

// Each: empty on success, else the message to show. A passport that the database does not give is logged and
// the statement goes on with the copy the ride file holds.
std::wstring ExportCurveComfortHtml(const VFileName& ride, const VFileName& report,
                                    const boost::shared_ptr<VIBDatabase>& database);
std::wstring ExportComfortExceedancesHtml(const VFileName& ride, const VFileName& report,
                                          const boost::shared_ptr<VIBDatabase>& database);

// The absolute value of the mean SPEED (km/h) between the frames nearest the two absolute coordinates (m); 0
// when both ends fall on one frame. SPEED and ABS_COORD must be loaded.
double ActualSpeed(VDataSet& data, double from, double to);
