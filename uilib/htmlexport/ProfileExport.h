#pragma once

// Two debug statements on the longitudinal profile of a ride: the profile elements between its profile marks
// (report kind 1010) and the sections where the change of the gradient over a base exceeds its threshold
// (report kind 1011).

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

std::wstring ExportProfileElementsOnRailTypesHtml(const VFileName& ride, const VFileName& report,
                                                  const boost::shared_ptr<VIBDatabase>& database);
std::wstring ExportSlopeOnRailTypesHtml(const VFileName& ride, const VFileName& report,
                                        const boost::shared_ptr<VIBDatabase>& database);
