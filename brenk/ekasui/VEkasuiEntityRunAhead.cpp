// The ways of an entity file looked at ahead of its rows: their current periods read a few dozen ways a query, and
// the ways that the rows will take for new periods looked at together, instead of one way at a time at its first row.

#include "brenk/ekasui/VEkasuiEntityRun.h"

#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/NewPeriodsOfWays.h"

#include <map>
#include <set>

namespace
{
// The ways of the file that the run can look at ahead: those that the filter takes and that the run's way table or
// the database holds (entered into the table then); a way that the rows would make is left to its first row.
std::vector<VPeriodWay> WaysAhead(VEkasuiEntityContext& context, VIBTransaction& transaction,
                                  const std::vector<std::pair<std::wstring, std::wstring>>& ways)
{
    std::vector<std::pair<std::wstring, std::wstring>> taken;
    std::vector<std::pair<std::wstring, std::wstring>> unknown;
    for (const auto& way : ways)
        if (context.Takes(way.first, way.second).value_or(false))
        {
            taken.push_back(way);
            if (!context.ways.contains(way.first + L" - " + way.second))
                unknown.push_back(way);
        }
    const auto stored = FindStoredEkasuiWays(*context.database, transaction, unknown);
    std::vector<VPeriodWay> ahead;
    for (const auto& [direction, way] : taken)
    {
        const std::wstring key = direction + L" - " + way;
        if (const auto found = stored.find({direction, way}); found != stored.end())
            context.ways.emplace(key, found->second);
        // The way table keeps a negative id for a way that could not be made.
        if (const auto known = context.ways.find(key); known != context.ways.end() && known->second >= 0)
            ahead.push_back({direction, way, known->second});
    }
    return ahead;
}
} // namespace

void VEkasuiEntityRun::LookAhead()
{
    std::vector<VEkasuiKeys*> periods;
    for (VEkasuiTarget& target : targets)
        if (!target.keys.byWay)
            periods.push_back(&target.keys);
    for (VEkasuiKeys& keys : kinds)
        periods.push_back(&keys);
    if (periods.empty() || opened.ways.empty())
        return;
    // Where work ahead tells nothing, each way looks itself at its first row and meets what refused the work.
    VIBDatabase& database = *context.database;
    const std::vector<VPeriodWay> ways =
        AheadUnlessLost(database, [&] { return WaysAhead(context, transaction, opened.ways); });
    std::set<std::int64_t> taken;
    for (VEkasuiKeys* keys : periods)
    {
        // A period of the rows' dates is looked for by them at the way's first row of those dates.
        if (keys->dated)
        {
            for (const VPeriodWay& way : ways)
                taken.insert(way.id);
            continue;
        }
        auto current =
            AheadUnlessLost(database, [&] { return CurrentPeriodsOfWays(database, transaction, keys->periodTable, ways); });
        current.resize(ways.size());
        for (std::size_t i = 0; i < ways.size(); ++i)
        {
            if (!current[i])
                continue;
            keys->ahead[ways[i].directionCode + L" - " + ways[i].wayCode] = *current[i];
            // A way is taken for the new period that it lacks, as for the rows written into its one current period.
            if (current[i]->size() <= 1)
                taken.insert(ways[i].id);
        }
    }
    looked = AheadUnlessLost(database,
                             [&] { return LookAtWays(database, transaction, {taken.begin(), taken.end()}); });
    TakeAhead(ways);
}

void VEkasuiEntityRun::TakeAhead(const std::vector<VPeriodWay>& ways)
{
    const bool making = !update && !entity.updatesInPlace;
    for (VEkasuiTarget& target : targets)
        if (!target.keys.byWay)
            TakeAhead(ways, target.keys, making);
    for (VEkasuiKeys& keys : kinds)
        TakeAhead(ways, keys, false);
}

void VEkasuiEntityRun::TakeAhead(const std::vector<VPeriodWay>& ways, VEkasuiKeys& keys, bool making)
{
    keys.looked = looked;
    if (keys.dated)
        return;
    std::vector<std::int64_t> taken;
    std::vector<std::int64_t> withoutPeriod;
    std::map<std::int64_t, std::wstring> keyOf;
    for (const VPeriodWay& way : ways)
    {
        const std::wstring key = way.directionCode + L" - " + way.wayCode;
        const auto current = keys.ahead.find(key);
        if (keys.found.contains(key) || current == keys.ahead.end())
            continue;
        if (current->second.size() == 1)
            taken.push_back(way.id);
        else if (current->second.empty() && making)
        {
            taken.push_back(way.id);
            withoutPeriod.push_back(way.id);
            keyOf.emplace(way.id, key);
        }
    }
    // A way that is not taken so is left to its first row, which tells why.
    const auto made =
        TakeWaysForTheirPeriods(*context.database, transaction, keys.periodTable, taken, withoutPeriod, keys.looked);
    for (const auto& [way, period] : made)
        if (const auto key = keyOf.find(way); key != keyOf.end())
            Enter(key->second, keys, period, true);
}
