#pragma once

// The side-track entries that the decoding stored in a ride file (report kind 1007): one row per entry with its
// start, its end and its kind, in the order of the list.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

std::wstring ExportSidewaysHtml(const VFileName& ride, const VFileName& report,
                                const boost::shared_ptr<VIBDatabase>& database);
