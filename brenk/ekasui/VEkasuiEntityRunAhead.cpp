// The ways of an entity file looked at ahead of its rows: their current periods read a few dozen ways a query, and
// the ways that the rows will take for new periods looked at together, instead of one way at a time at its first row.

#include "brenk/ekasui/VEkasuiEntityRun.h"

#include "brenk/ekasui/EkasuiWays.h"

#include <exception>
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
    try
    {
        const std::vector<VPeriodWay> ways = WaysAhead(context, transaction, opened.ways);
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
            const auto current = CurrentPeriodsOfWays(*context.database, transaction, keys->periodTable, ways);
            for (std::size_t i = 0; i < ways.size(); ++i)
            {
                if (!current[i])
                    continue;
                keys->ahead[ways[i].directionCode + L" - " + ways[i].wayCode] = *current[i];
                // A way is taken for the new period that it lacks, as for the rows written into its one current
                // period.
                if (current[i]->size() <= 1)
                    taken.insert(ways[i].id);
            }
        }
        looked = LookAtWays(*context.database, transaction, {taken.begin(), taken.end()});
        MakeAhead(ways);
    }
    catch (const std::exception&)
    {
        if (context.database->IsLost())
            throw;
        for (VEkasuiKeys* keys : periods)
            keys->ahead.clear();
        looked.ways.clear();
    }
}

void VEkasuiEntityRun::MakeAhead(const std::vector<VPeriodWay>& ways)
{
    if (update || entity.updatesInPlace)
        return;
    for (VEkasuiTarget& target : targets)
    {
        VEkasuiKeys& keys = target.keys;
        if (keys.byWay || keys.dated)
            continue;
        for (const VPeriodWay& way : ways)
        {
            const std::wstring key = way.directionCode + L" - " + way.wayCode;
            const auto current = keys.ahead.find(key);
            const auto look = looked.ways.find(way.id);
            if (keys.found.contains(key) || current == keys.ahead.end() || !current->second.empty() ||
                look == looked.ways.end() || (look->second != VWayLooked::Free && look->second != VWayLooked::Own))
                continue;
            const VPeriodLookup lookup =
                FindCurrentPeriod(*context.database, transaction, context.ways, keys.periodTable, way.directionCode,
                                  way.wayCode, current->second, &looked);
            if (lookup.answer == VPeriodAnswer::Found)
            {
                Enter(key, keys, lookup.id, lookup.made);
                continue;
            }
            // The way's first row tells why it has no period. A lookup that failed (a lost connection, a full disk)
            // ends those ahead: the other ways' rows meet the failure themselves.
            keys.failedAhead.emplace(key, lookup);
            return;
        }
    }
}
