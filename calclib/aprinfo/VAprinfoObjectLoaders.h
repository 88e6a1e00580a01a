#pragma once

// The list loaders of the passport objects of a main-line way, steps of VAprinfo::LoadPassportObjects: each
// runs its query in the load's transaction, keeps the rows its list takes and closes the list over the loaded
// range. Only the passport object load uses them.

#include "calclib/aprinfo/VAprinfoPredicates.h"
#include "calclib/aprinfo/records/VAprinfoParameter.h"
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
// The range of a record from the way coordinates in the four columns from firstColumn on: start km and metre,
// end km and metre.
template <class R>
void SetRange(R& record, const VAprinfoLoadContext& context, const VIBDataHandlerParameter& rows, std::size_t row,
              std::size_t firstColumn)
{
    record.base = context.AbsCoord(rows, row, firstColumn, firstColumn + 1);
    record.end = context.AbsCoord(rows, row, firstColumn + 2, firstColumn + 3);
}

// Which of the records read a range list keeps.
enum class VRangeRows
{
    // Those that overlap the loaded range.
    InLoadedRange,
    All,
};

// Appends a record a row to the list: its range by SetRange; a record kept gets its other fields from
// read(record, row).
template <class R, class Read>
void AddRangeRecords(VAprinfoParameter<R>& list, const VAprinfoLoadContext& context,
                     const VIBDataHandlerParameter& rows, std::size_t firstColumn, VRangeRows kept, Read read)
{
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        R record;
        SetRange(record, context, rows, row, firstColumn);
        if (kept == VRangeRows::InLoadedRange && !OverlapsLoadedRange(record, context.aprinfo))
            continue;
        read(record, row);
        list.Add(record);
    }
}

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
