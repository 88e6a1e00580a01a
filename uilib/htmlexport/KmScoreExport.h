#pragma once

// The kilometre scoring of a ride from the oversteps stored in its file: the PU-32 sheet as a page, and the
// kilometre estimate as an XML document.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// Empty when the page or document was saved, else what went wrong.
std::wstring ExportPu32Html(const VFileName& ride, const VFileName& report,
                            const boost::shared_ptr<VIBDatabase>& database);
std::wstring ExportKmEstimateXml(const VFileName& ride, const VFileName& report,
                                 const boost::shared_ptr<VIBDatabase>& database);
