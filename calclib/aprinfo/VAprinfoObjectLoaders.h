#pragma once

// The list loaders of the passport objects of a main-line way, steps of VAprinfo::LoadPassportObjects: each
// runs its query in the load's transaction, keeps the rows its list takes and closes the list over the loaded
// range. Only the passport object load uses them.

#include "dblib/dblib/VIBDataHandler.h"

#include <cstdint>
#include <string>

class VAprinfo;
class VIBDatabase;
struct VIBTransaction;

// What every list query of one load shares.
struct VAprinfoLoadContext
{
    VAprinfo& aprinfo;
    VIBDatabase& database;
    VIBTransaction& transaction;
    std::int64_t wayId;
    // The ride date, "%04i-%02i-%02i".
    std::wstring date;

    // A failed query is reported into the container and gives no rows.
    VIBDataHandlerParameter Query(const std::wstring& statement) const;
    // "where " and the period condition of alias p, a blank: what follows the joins of a versioned table.
    std::wstring Where() const;
    // The absolute coordinate of the way coordinate in two columns of a row.
    double AbsCoord(const VIBDataHandlerParameter& rows, std::size_t row, std::size_t km, std::size_t metre) const;
};

namespace aprinfo_load
{
// The kilometres of the container's section and its loaded range.
void LoadKilometres(const VAprinfoLoadContext& context);
void LoadStations(const VAprinfoLoadContext& context);
void LoadBridges(const VAprinfoLoadContext& context);
void LoadTunnels(const VAprinfoLoadContext& context);
void LoadInsulatedJoints(const VAprinfoLoadContext& context);
void LoadProfileMarks(const VAprinfoLoadContext& context);
void LoadCrossings(const VAprinfoLoadContext& context);
void LoadSwitches(const VAprinfoLoadContext& context);
void LoadLongRails(const VAprinfoLoadContext& context);
void LoadSleepers(const VAprinfoLoadContext& context);
void LoadBoltHoles(const VAprinfoLoadContext& context);
void LoadRepairs(const VAprinfoLoadContext& context);
void LoadRails(const VAprinfoLoadContext& context);
void LoadRailBraces(const VAprinfoLoadContext& context);
void LoadChamJoints(const VAprinfoLoadContext& context);
void LoadTraffic(const VAprinfoLoadContext& context);
void LoadWayClasses(const VAprinfoLoadContext& context);
void LoadLineClasses(const VAprinfoLoadContext& context);
void LoadGnss(const VAprinfoLoadContext& context);

// Sleeper kind of a database sleeper type: 1 → 1, 3 and 4 → 2, 17 → 3, any other → 0.
std::int32_t SleeperKind(std::int32_t databaseType);
} // namespace aprinfo_load
