#pragma once

// Heights of station objects from the profile of station rides: the objects linked to a ride's operator marks
// that have no height yet take the ride's profile at the mark, and a ride's linked marks can be counted so that
// the profile calculation starts from the ride with the most known heights.

#include "dblib/dblib/VIBDatabase.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

class VFileName;

// The marks of the registered ride linked to station objects (a mark linked to two objects counts twice),
// with onlyWithHeight only those whose object has a height; -1 when the ride is not registered, the database is
// not connected or a query fails.
std::int64_t CountStationRideData(boost::shared_ptr<VIBDatabase> database, const std::wstring& fileName,
                                  bool onlyWithHeight);

// Sets the missing heights of the objects linked to the ride's marks from its profile, computed over the known
// heights, and saves the ride file with the reloaded reference heights. Empty on success, else the error.
std::wstring SetStationObjectHeights(boost::shared_ptr<VIBDatabase> database, const VFileName& file);
