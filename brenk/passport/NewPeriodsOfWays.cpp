#include "brenk/passport/NewPeriodsOfWays.h"

#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/WayChangeRows.h"
#include "brenk/passport/WaysLook.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <iterator>
#include <locale>
#include <optional>
#include <unordered_set>

namespace
{
using way_change::VWayTake;
using way_change::VWayTaken;
using way_change::WaysAtOnce;

// The ways of a statement that the database refused looked at again, as LookAtWays looked at them before: the
// statement waited a few seconds (the take's) for a way that another program took since (an editor's unsaved edit),
// which its own lookup then finds held after a moment's look instead of waiting for it again. A way that the
// look cannot tell gets its lookup's own look; a look that the database refuses throws.
void LookAgain(VIBDatabase& database, VIBTransaction& transaction, const std::vector<std::int64_t>& ways,
               VWaysLooked& looked)
{
    for (const std::int64_t way : ways)
        looked.ways.erase(way);
    const VWaysLooked again = LookAtWays(database, transaction, ways);
    looked.ways.insert(again.ways.begin(), again.ways.end());
}
// The ways taken for their periods in one statement, waiting a few seconds (bounded) or as the transaction waits; none
// where the database refused it (its work undone), cancelled telling whether its moment passed, and the look noted
// conflicted where a row changed since the transaction began refused it.
std::optional<std::vector<VWayTaken>> Take(VIBDatabase& database, VIBTransaction& transaction,
                                           const VPeriodTable& table, const std::vector<std::int64_t>& ways,
                                           const std::vector<std::int64_t>& make, bool bounded, bool& cancelled,
                                           VWaysLooked& looked,
                                           const std::map<std::int64_t, way_change::VNewPeriodDays>* days)
{
    return AheadUnlessLost(database,
                           [&]
                           {
                               try
                               {
                                   return std::optional<std::vector<VWayTaken>>(
                                       way_change::TakeWays(database, transaction, table.periodTable, table.trainType,
                                                            ways, make, bounded, days));
                               }
                               catch (const VIBException& error)
                               {
                                   cancelled = error.HasCode(isc_cancelled);
                                   looked.conflicted = looked.conflicted || error.HasCode(isc_update_conflict);
                                   throw;
                               }
                           });
}

// The periods of the kind that the transaction wrote itself of the ways (a statement's ways at most), by way: the one
// that holds today, or with days the one that ends on the way's chosen end. A take that the database refused while it
// told its ways (its moment passed in its own work on a loaded server, or at a later way's new period) keeps the new
// periods that it made up to its last row, which its take again finds there: for ways that had none, those are the
// periods made.
std::unordered_map<std::int64_t, std::int64_t>
OwnPeriodsOfWays(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table,
                 const std::vector<std::int64_t>& ways, const std::map<std::int64_t, way_change::VNewPeriodDays>* days)
{
    std::string listed = "?";
    std::vector<VIBField> params{MakeInt64Param(ways.front())};
    for (std::size_t i = 1; i < WaysAtOnce; ++i)
    {
        listed += ", ?";
        params.push_back(MakeInt64Param(ways[std::min(i, ways.size() - 1)]));
    }
    if (table.trainType)
        params.push_back(MakeInt32Param(*table.trainType));
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(
        transaction,
        "select p.adm_way_id, p.id, cast(p.end_date as varchar(10)), iif(p.start_date <= current_date and "
        "current_date <= p.end_date, 1, 0) from " +
            table.periodTable + " p where p.adm_way_id in (" + listed + ")" +
            (table.trainType ? " and p.enu_type_train_id = ?" : "") +
            " and p.rdb$record_version = current_transaction",
        params, rows);
    std::unordered_map<std::int64_t, std::int64_t> own;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const std::int64_t way = rows.GetField(row, 0).GetInt();
        const bool mine = days != nullptr
                              ? WStringToString(rows.GetField(row, 2).GetText(std::locale::classic())) ==
                                    days->at(way).last
                              : rows.GetField(row, 3).GetInt() == 1;
        if (mine)
            own.emplace(way, rows.GetField(row, 1).GetInt());
    }
    return own;
}
} // namespace

std::unordered_map<std::int64_t, std::int64_t>
TakeWaysForTheirPeriods(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table,
                        const std::vector<std::int64_t>& wayIds, const std::vector<std::int64_t>& withoutPeriod,
                        VWaysLooked& looked, const std::map<std::int64_t, way_change::VNewPeriodDays>* days)
{
    std::vector<std::int64_t> taken;
    for (const std::int64_t way : wayIds)
        if (const auto found = looked.ways.find(way);
            found != looked.ways.end() && found->second != VWayLooked::Held && found->second != VWayLooked::NotedHeld)
            taken.push_back(way);
    // In the order of the ids, as every import takes its ways.
    std::sort(taken.begin(), taken.end());
    taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    const std::unordered_set<std::int64_t> making(withoutPeriod.begin(), withoutPeriod.end());
    std::unordered_map<std::int64_t, std::int64_t> made;
    for (std::size_t first = 0; first < taken.size(); first += WaysAtOnce)
    {
        const std::vector<std::int64_t> chunk(taken.begin() + first,
                                              taken.begin() + std::min(first + WaysAtOnce, taken.size()));
        std::vector<std::int64_t> make;
        std::copy_if(chunk.begin(), chunk.end(), std::back_inserter(make),
                     [&](std::int64_t way) { return making.contains(way); });
        bool cancelled = false;
        std::optional<std::vector<VWayTaken>> ways =
            Take(database, transaction, table, chunk, make, true, cancelled, looked, days);
        const bool refused = !ways;
        if (!ways)
        {
            // A statement refused tells none of its ways: they are all looked at again, and those found free taken
            // together once more, so that only the way that the refusal concerned meets it in its own take. Found all
            // free again, they are taken together too: where the program that held one has let it go, within the
            // moment as before (left to their rows, they would be taken one at a time in the order of the rows, and
            // two imports whose rows name the ways in other orders would each hold a way that the other waits for,
            // both to the transaction's bound); where the moment passed while none of them was held (the statement's
            // own work took it), as the transaction waits.
            LookAgain(database, transaction, chunk, looked);
            std::vector<std::int64_t> free;
            std::copy_if(chunk.begin(), chunk.end(), std::back_inserter(free),
                         [&](std::int64_t way)
                         {
                             const auto found = looked.ways.find(way);
                             return found != looked.ways.end() && found->second != VWayLooked::Held &&
                                    found->second != VWayLooked::NotedHeld;
                         });
            if (free.size() == chunk.size())
                ways = Take(database, transaction, table, chunk, make, !cancelled, cancelled, looked, days);
            else if (!free.empty())
            {
                std::erase_if(make,
                              [&](std::int64_t way) { return std::find(free.begin(), free.end(), way) == free.end(); });
                ways = Take(database, transaction, table, free, make, true, cancelled, looked, days);
            }
        }
        // After a refusal, the ways of make may have their periods from the statements refused: those taken again
        // without a period made are told with them.
        const std::unordered_map<std::int64_t, std::int64_t> madeBefore =
            refused && !make.empty()
                ? AheadUnlessLost(database, [&] { return OwnPeriodsOfWays(database, transaction, table, make, days); })
                : std::unordered_map<std::int64_t, std::int64_t>{};
        if (!ways)
        {
            // Refused again: a way found free is looked at by its own take first, a moment's wait, instead of being
            // waited for to the transaction's bound in the order of the rows. A way whose period a refused statement
            // made and kept was taken by it: told made, as its own take would find that period current.
            for (const std::int64_t way : chunk)
                if (const auto found = looked.ways.find(way);
                    found != looked.ways.end() && found->second == VWayLooked::Free)
                    looked.ways.erase(found);
            for (const auto& [way, period] : madeBefore)
            {
                looked.ways[way] = VWayLooked::Taken;
                made.emplace(way, period);
            }
            continue;
        }
        for (const VWayTaken& way : *ways)
        {
            // A way that a take of another kind marked taken, for which this kind's period was made meanwhile, is
            // the transaction's own still, but its take of this kind looks for itself and refuses it. A way whose
            // own row another program made and committed after the transaction began (a way that none wrote
            // before) cannot be taken in it either: the look notes it conflicted too.
            if (way.take != VWayTake::Taken)
            {
                looked.conflicted = looked.conflicted || way.take == VWayTake::OwnRowMeanwhile;
                if (const auto found = looked.ways.find(way.wayId);
                    found != looked.ways.end() && found->second == VWayLooked::Taken)
                    found->second = VWayLooked::Own;
                continue;
            }
            looked.ways[way.wayId] = VWayLooked::Taken;
            if (way.period)
                made.emplace(way.wayId, *way.period);
            else if (const auto before = madeBefore.find(way.wayId); before != madeBefore.end())
                made.emplace(way.wayId, before->second);
        }
    }
    return made;
}

void LockWaysInIdOrder(VIBDatabase& database, VIBTransaction& transaction, const std::vector<std::int64_t>& wayIds,
                       VWaysLooked& locks)
{
    // Rows that go with the way itself: no period table.
    TakeWaysForTheirPeriods(database, transaction, VPeriodTable{}, wayIds, {}, locks);
}

std::unordered_map<std::int64_t, std::int64_t> MakeNewPeriodsOfWays(VIBDatabase& database, VIBTransaction& transaction,
                                                                    const VPeriodTable& table,
                                                                    const std::vector<std::int64_t>& wayIds,
                                                                    VWaysLooked& looked)
{
    return TakeWaysForTheirPeriods(database, transaction, table, wayIds, wayIds, looked);
}

std::unordered_map<std::int64_t, std::int64_t>
MakePeriodsOfWaysOnDays(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table,
                        const std::map<std::int64_t, way_change::VNewPeriodDays>& days, VWaysLooked& looked)
{
    std::vector<std::int64_t> ways;
    for (const auto& [way, chosen] : days)
        ways.push_back(way);
    return TakeWaysForTheirPeriods(database, transaction, table, ways, ways, looked, &days);
}
