#pragma once

// The statements of the short irregularities of the rail running surface of a ride file: the impulse
// irregularities of the 1.0 m base of both rails, and the kilometre characteristics of the three wave classes.
// Each returns an empty text when the page is saved, else the message of the step that failed.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// "Импульсные неровности".
std::wstring ExportImpulseIrregularitiesHtml(const VFileName& ride, const VFileName& report,
                                             const boost::shared_ptr<VIBDatabase>& database);
// "Покилометровые характеристики неровностей на поверхности катания".
std::wstring ExportRailJaggyKmHtml(const VFileName& ride, const VFileName& report,
                                   const boost::shared_ptr<VIBDatabase>& database);
