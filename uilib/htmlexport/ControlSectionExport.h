#pragma once

// The statement of the ride's control sections: every mean and standard deviation the ride measured on a section
// with passport values, its norm, the deviation and the verdict when it is outside the tolerance.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// Empty on success, else the message to show. The passport comes from the database alone.
std::wstring ExportControlSectionsHtml(const VFileName& ride, const VFileName& report,
                                       const boost::shared_ptr<VIBDatabase>& database);
