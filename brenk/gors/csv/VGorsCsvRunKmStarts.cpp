// The cached starts of the kilometre rows of a GORS CSV import, given with the rows: the recomputation after the
// rows (one pass over each way's kilometres) then writes only the starts that the database's other rows move, not
// every row the import wrote, each write of which the server would record as a change of the way; where the way
// holds no other rows, it does not run at all.

#include "brenk/gors/csv/VGorsCsvImport.h"

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace
{
// The ways whose kilometre periods without an end hold rows; none where the database cannot tell (the connection
// lost goes on to the caller). Such a period finds its lengths in the period that covers its start date: a period
// made over that date moves its rows' starts.
std::optional<std::set<std::int32_t>> WaysOfKmRowsWithoutAnEnd(VIBDatabase& database, VIBTransaction& transaction)
{
    VIBDataHandlerParameter rows;
    try
    {
        database.QueryCachedWithParams(transaction,
                                       "select distinct p.adm_way_id from tpl_nst_km_period p where p.end_date is null "
                                       "and exists (select 1 from tpl_nst_km n where n.tpl_nst_km_period_id = p.id)",
                                       {}, rows);
    }
    catch (const std::exception&)
    {
        if (database.IsLost())
            throw;
        return std::nullopt;
    }
    std::set<std::int32_t> ways;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ways.insert(static_cast<std::int32_t>(rows.GetField(row, 0).GetInt()));
    return ways;
}
} // namespace

void VGorsCsvRun::GiveKmStarts()
{
    std::map<std::int32_t, std::vector<std::size_t>> rowsOfWays;
    for (std::size_t index = 0; index < inserts.size(); ++index)
        if (inserts[index].kmPlace)
            rowsOfWays[inserts[index].kmPlace->wayId].push_back(index);
    for (auto& [way, rows] : rowsOfWays)
    {
        std::stable_sort(rows.begin(), rows.end(),
                         [this](std::size_t a, std::size_t b)
                         { return inserts[a].kmPlace->km < inserts[b].kmPlace->km; });
        // What the kilometres before the current one are longer than 1000 m, and the current one's own, of its row
        // written last.
        std::int64_t extra = 0;
        std::int64_t lastExtra = 0;
        std::optional<std::int32_t> lastKm;
        for (const std::size_t index : rows)
        {
            const VKmRowPlace& place = *inserts[index].kmPlace;
            if (place.km != lastKm)
            {
                extra += lastExtra;
                lastKm = place.km;
            }
            lastExtra = static_cast<std::int64_t>(place.length) - 1000;
            if (place.startM)
                inserts[index].row.AddInt("abs_start",
                                          1000 * static_cast<std::int64_t>(place.km) + *place.startM + extra);
        }
    }
}

std::set<std::int32_t> VGorsCsvRun::WaysOfStartsToRecompute() const
{
    std::set<std::int32_t> ways;
    if (!tablesFoundEmpty.contains("tpl_nst_km"))
    {
        std::set<std::int32_t> made;
        for (const PeriodKey& key : periods)
            if (key.table == "tpl_nst_km_period")
                (periodsMade.contains(key) ? made : ways).insert(key.wayId);
        if (!made.empty())
        {
            const std::optional<std::set<std::int32_t>> moved = WaysOfKmRowsWithoutAnEnd(database, transaction);
            for (const std::int32_t way : made)
                if (!moved || moved->contains(way))
                    ways.insert(way);
        }
    }
    for (const VInsert& insert : inserts)
        if (insert.kmPlace && left[insert.unit])
            ways.insert(insert.kmPlace->wayId);
    return ways;
}
