#pragma once

// The row of a main-way ride in msr_trail, found by the ride file's name: registration and lookup.

#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <string>

class VDataSet;
class VFileName;

// Inserts the ride's row the first time (counters 0, their dates one second before the file's creation time)
// and refreshes its descriptive columns afterwards. Works in the caller's transaction; empty on success, else
// the error text (logged). The file name travels as a bound parameter.
std::wstring RegisterRideInDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    std::shared_ptr<VDataSet> ride);

// The id of the ride's row: 0 when there is none, -1 when the query failed (the transaction then rolled back).
std::int64_t FindRideTrailId(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                             const VFileName& file);

// The file's creation time from the ride header, one second earlier: the date of counters not yet written.
class VDateTime;
VDateTime CounterRepairDate(const VDataSet& ride);
