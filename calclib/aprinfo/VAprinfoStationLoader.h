#pragma once

// The pickets of a kilometre of a station way, for the station-way load.

#include <cstdint>
#include <map>

class VIBDatabase;
struct VIBTransaction;

// Picket number to length in whole metres: the way's non-standard pickets, the rest of pickets 1 to
// max(10, the last non-standard one) 100 m long. A failed query rolls the caller's transaction back and gives
// an empty map.
std::map<std::int32_t, std::int32_t> LoadStationPickets(VIBDatabase& database, VIBTransaction& transaction,
                                                        std::int64_t stationWayId, std::int32_t km);
