#pragma once

// The statements of the rails of a ride: the rail lengths between the joints of both rail threads, and the creep
// of the continuous welded rail strings.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// The rails of the left and of the right thread, each with its joints, wear and length.
std::wstring ExportRailLengthsHtml(const VFileName& ride, const VFileName& report,
                                   const boost::shared_ptr<VIBDatabase>& database);
// The creep of the rail strings at each measured place, with its creep coefficient and the curve radius.
std::wstring ExportRailCreepHtml(const VFileName& ride, const VFileName& report,
                                 const boost::shared_ptr<VIBDatabase>& database);
