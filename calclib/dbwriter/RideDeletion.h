#pragma once

// Removing what rides left in the database: whole rides (their msr_trail rows, whose result rows go with them),
// the station curves of a station ride, and chosen kinds of the data of main-way rides with their counters.
// Each operation runs in a transaction of its own; on a database error it rolls back and returns the failed
// statement, "\n\n" and the database's error text. File names travel as bound parameters.

#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <set>
#include <string>
#include <vector>

class VFileName;
class VProgressInterface;

std::wstring DeleteRideRecord(boost::shared_ptr<VIBDatabase> database, const VFileName& file);
// The station ride's stw_trail row, the ride found by its file name.
std::wstring DeleteStationRideRecord(boost::shared_ptr<VIBDatabase> database, const VFileName& file);
std::wstring DeleteRidesFromDatabase(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files,
                                     VProgressInterface* progress);
std::wstring DeleteStationCurvesOfRide(boost::shared_ptr<VIBDatabase> database, const VFileName& file);
std::wstring DeleteRideDataPartially(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files,
                                     const std::set<int>& kinds, VProgressInterface* progress);
