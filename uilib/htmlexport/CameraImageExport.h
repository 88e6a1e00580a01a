#pragma once

// The statement of the under-car camera pictures at the rail joints of a ride.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// One row per joint: its place and odometer count, and for each rail the gap and the camera picture taken at the
// joint. The pictures are written into the folder named after the page without its extension and "_images", and
// linked from the page.
std::wstring ExportCameraImagesHtml(const VFileName& ride, const VFileName& report,
                                    const boost::shared_ptr<VIBDatabase>& database);
