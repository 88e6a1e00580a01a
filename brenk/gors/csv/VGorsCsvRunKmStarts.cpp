// The cached starts of the kilometre rows of a GORS CSV import, given with the rows: the recomputation after the
// rows (one pass over each way's kilometres) then writes only the starts that the database's other rows move, not
// every row the import wrote, each write of which the server would record as a change of the way; where the way
// holds no other rows, it does not run at all.

#include "brenk/gors/csv/VGorsCsvImport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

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
        for (const PeriodKey& key : periods)
            if (key.table == "tpl_nst_km_period" && !periodsMade.contains(key))
                ways.insert(key.wayId);
    for (const VInsert& insert : inserts)
        if (insert.kmPlace && left[insert.unit])
            ways.insert(insert.kmPlace->wayId);
    return ways;
}
