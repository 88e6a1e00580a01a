#pragma once

// Every overstep stored in a ride file, with its corrections, as one row of a wide table; the rows of one
// kilometre form one table body.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// Empty when the page was saved, else what went wrong.
std::wstring ExportOverstepsHtml(const VFileName& ride, const VFileName& report,
                                 const boost::shared_ptr<VIBDatabase>& database);
