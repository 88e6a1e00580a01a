#pragma once

// Whether a ride is in the database, and the comparison of a file's data dates with the database's.

#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <set>

class VDateTime;
class VFileName;

// True when msr_trail holds a row of the file (its name bound); false also when the query fails.
bool CheckRideRegistered(boost::shared_ptr<VIBDatabase> database, const VFileName& file);
// The file date is set and the database date is empty or earlier, compared to the second.
bool IsDateNewer(const VDateTime& fileDate, const VDateTime& databaseDate);
// The data kind codes 0 to 21.
std::set<int> AllDataKinds();

// The data kinds whose data in the file are newer than what the database holds for the ride: every kind for a
// ride not yet registered, none for a file that does not open or lacks its coordinates. A kind whose blocks the
// file lacks, or whose blocks are older than its last writing, is not asked for. The look reads in read-only
// transactions; missing dates and counters of the ride's msr_trail row are repaired on the way from its result tables,
// in a read-write transaction of their own.
std::set<int> GetDataKindsToUpdate(boost::shared_ptr<VIBDatabase> database, const VFileName& file);
