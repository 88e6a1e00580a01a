#pragma once

// The statements of the track bed of a ride: every sleeper with the crib fill around it, the ballast shoulders
// and the gap under it; the oversteps of the ballast prism shoulder, both sides in one list; the oversteps of the
// crib fill.

#include <string>

#include <boost/shared_ptr.hpp>

class VFileName;
class VIBDatabase;

// Each: empty on success, else the message to show. The passport comes from the database.
std::wstring ExportSleepersBallastHtml(const VFileName& ride, const VFileName& report,
                                       const boost::shared_ptr<VIBDatabase>& database);
std::wstring ExportBallastShoulderHtml(const VFileName& ride, const VFileName& report,
                                       const boost::shared_ptr<VIBDatabase>& database);
std::wstring ExportCribFillHtml(const VFileName& ride, const VFileName& report,
                                const boost::shared_ptr<VIBDatabase>& database);
