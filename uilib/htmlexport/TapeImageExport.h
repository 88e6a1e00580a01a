#pragma once

// The pictures of a ride's track measuring tape (report kind 1006): each as a PNG file in the picture folder
// beside the page, and the page showing them one under the other under their tape kind and kilometre.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// The database is not used: the pictures and the ride's header are all in the ride file.
std::wstring ExportTapeImagesHtml(const VFileName& ride, const VFileName& report,
                                  const boost::shared_ptr<VIBDatabase>& database);
