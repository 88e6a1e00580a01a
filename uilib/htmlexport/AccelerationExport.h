#pragma once

// The acceleration statements of a ride file: the car-body acceleration areas, the accelerations caused by the
// track irregularities with their correlation, and the peaks of the reduced axle-box accelerations. Each returns
// an empty text when the page is saved, else the message of the step that failed.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// "Ускорения кузова".
std::wstring ExportBodyAccelerationsHtml(const VFileName& ride, const VFileName& report,
                                         const boost::shared_ptr<VIBDatabase>& database);
// "Ускорения вызванные неровностями".
std::wstring ExportIrregularityAccelerationsHtml(const VFileName& ride, const VFileName& report,
                                                 const boost::shared_ptr<VIBDatabase>& database);
// "Приведенные ускорения на буксе".
std::wstring ExportAxleBoxAccelerationsHtml(const VFileName& ride, const VFileName& report,
                                            const boost::shared_ptr<VIBDatabase>& database);
