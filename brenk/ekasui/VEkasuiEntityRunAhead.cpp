// The ways of an entity file looked at ahead of its rows: found with their current periods in every table by one
// statement, a few dozen ways a query, and the ways that the rows will take for new periods looked at together,
// instead of one way at a time at its first row.

#include "brenk/ekasui/VEkasuiEntityRun.h"

#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/NewPeriodsOfWays.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace
{
// The ways of the file that the run can look at ahead, with their current periods in the tables: those that the
// filter takes and that the run's way table or the database holds (entered into the table then), all read together;
// a way that the rows would make is left to its first row. A way's periods in a table are none where the database
// did not give the way by its codes (its first row then looks at it itself).
struct VWaysAhead
{
    std::vector<VPeriodWay> ways;
    // By table, then by way.
    std::vector<std::vector<std::optional<std::vector<std::int64_t>>>> current;
};

VWaysAhead WaysAhead(VEkasuiEntityContext& context, VIBTransaction& transaction,
                     const std::vector<std::pair<std::wstring, std::wstring>>& ways,
                     const std::vector<const VPeriodTable*>& tables)
{
    std::vector<std::pair<std::wstring, std::wstring>> taken;
    for (const auto& way : ways)
        if (context.Takes(way.first, way.second).value_or(false))
            taken.push_back(way);
    const auto stored = FindStoredEkasuiWays(*context.database, transaction, taken, tables);
    VWaysAhead ahead;
    ahead.current.resize(tables.size());
    for (const auto& way : taken)
    {
        const std::wstring key = way.first + L" - " + way.second;
        const auto found = stored.find(way);
        if (found != stored.end())
            context.ways.emplace(key, found->second.id);
        // The way table keeps a negative id for a way that could not be made.
        const auto known = context.ways.find(key);
        if (known == context.ways.end() || known->second < 0)
            continue;
        ahead.ways.push_back({way.first, way.second, known->second});
        const bool read = found != stored.end() && found->second.id == known->second;
        for (std::size_t k = 0; k < tables.size(); ++k)
            ahead.current[k].push_back(read ? std::optional(found->second.current[k]) : std::nullopt);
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
    // A table of ways takes each way at its first row: the ways of a file of several are locked ahead, in the order
    // of their ids.
    const bool byWay =
        opened.ways.size() > 1 &&
        std::any_of(targets.begin(), targets.end(), [](const VEkasuiTarget& target) { return target.keys.byWay; });
    if ((periods.empty() && !byWay) || opened.ways.empty())
        return;
    // A table of ways alone looks at its ways at its first take: a run whose rows take none asks nothing for them.
    if (periods.empty() && !waysAheadDue)
    {
        waysAheadDue = true;
        return;
    }
    // A period of the rows' dates is looked for by them at the way's first row of those dates; the current periods
    // of the others are read with the ways.
    std::vector<const VPeriodTable*> tables;
    for (const VEkasuiKeys* keys : periods)
        if (!keys->dated)
            tables.push_back(&keys->periodTable);
    // Where work ahead tells nothing, each way looks itself at its first row and meets what refused the work.
    VIBDatabase& database = *context.database;
    VWaysAhead ahead = AheadUnlessLost(database, [&] { return WaysAhead(context, transaction, opened.ways, tables); });
    const std::vector<VPeriodWay>& ways = ahead.ways;
    ahead.current.resize(tables.size());
    std::set<std::int64_t> taken;
    std::size_t table = 0;
    for (VEkasuiKeys* keys : periods)
    {
        if (keys->dated)
        {
            for (const VPeriodWay& way : ways)
                taken.insert(way.id);
            continue;
        }
        const auto& current = ahead.current[table++];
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
    if (byWay)
        for (const VPeriodWay& way : ways)
            taken.insert(way.id);
    looked = LookAtWays(database, transaction, {taken.begin(), taken.end()});
    // Taken for several tables, at their rows or of the rows' dates, or deleted from by an update's rows, the ways
    // are taken first, all in the order of their ids: every later take of them in the step meets its own lock.
    std::vector<std::int64_t> inOrder;
    if (taken.size() > 1 &&
        (byWay || update || periods.size() > 1 ||
         std::any_of(periods.begin(), periods.end(), [](const VEkasuiKeys* keys) { return keys->dated; })))
    {
        for (const VPeriodWay& way : ways)
            if (taken.contains(way.id))
                lockedAhead.push_back(way);
        lockedAt = stepCommits;
        inOrder.assign(taken.begin(), taken.end());
    }
    TakeAhead(ways, inOrder);
}

void VEkasuiEntityRun::TakeAhead(const std::vector<VPeriodWay>& ways, const std::vector<std::int64_t>& inOrder)
{
    const bool making = !update && !entity.updatesInPlace;
    VEkasuiKeys* carrier = FirstTableOfPeriods();
    for (VEkasuiTarget& target : targets)
        if (target.keys.byWay)
            target.keys.looked = looked;
        else
            TakeAhead(ways, target.keys, making, &target.keys == carrier ? inOrder : std::vector<std::int64_t>());
    for (VEkasuiKeys& keys : kinds)
        TakeAhead(ways, keys, false, &keys == carrier ? inOrder : std::vector<std::int64_t>());
    // Without a table of periods to carry them, they go at the step's first take, so that a run whose rows take no
    // way asks nothing for them.
    if (carrier != nullptr)
        TakenInOrder(carrier->looked, true, inOrder);
    else
        dueInOrder = inOrder;
}

void VEkasuiEntityRun::TakeDueInOrder(VEkasuiKeys& keys)
{
    if (waysAheadDue)
    {
        // After the rows sent before.
        Flush();
        LookAhead();
        waysAheadDue = false;
    }
    if (dueInOrder.empty())
        return;
    Flush();
    const std::vector<std::int64_t> inOrder = std::exchange(dueInOrder, {});
    if (keys.byWay)
    {
        TakenInOrder(looked, false, inOrder);
        return;
    }
    // A table of periods of the rows' dates carries them in the take of its first way: the same statement looks for
    // the periods of its kind of each way, which the take of each later way then asks nothing for.
    TakeWaysForTheirPeriods(*context.database, transaction, keys.periodTable, inOrder, {}, keys.looked);
    TakenInOrder(keys.looked, true, inOrder);
}

VEkasuiKeys* VEkasuiEntityRun::FirstTableOfPeriods()
{
    for (VEkasuiTarget& target : targets)
        if (!target.keys.byWay && !target.keys.dated)
            return &target.keys;
    for (VEkasuiKeys& keys : kinds)
        if (!keys.dated)
            return &keys;
    return nullptr;
}

bool VEkasuiEntityRun::TakenInOrder(const VWaysLooked& look, bool carried, const std::vector<std::int64_t>& inOrder)
{
    if (inOrder.empty())
        return false;
    // Without a table of periods the ways are taken by themselves, one statement for a few dozen of them.
    VWaysLooked locks = look;
    if (!carried)
        LockWaysInIdOrder(*context.database, transaction, inOrder, locks);
    for (VEkasuiTarget& target : targets)
        if (target.keys.byWay)
            for (const std::int64_t way : inOrder)
                if (const auto found = locks.ways.find(way);
                    found != locks.ways.end() && found->second == VWayLooked::Taken)
                    target.keys.looked.ways[way] = VWayLooked::Taken;
    return locks.conflicted;
}

void VEkasuiEntityRun::TakeAhead(const std::vector<VPeriodWay>& ways, VEkasuiKeys& keys, bool making,
                                 const std::vector<std::int64_t>& inOrder)
{
    keys.looked = looked;
    if (keys.dated)
        return;
    std::vector<std::int64_t> taken = inOrder;
    std::vector<std::int64_t> withoutPeriod;
    std::map<std::int64_t, const VPeriodWay*> wayOf;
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
            wayOf.emplace(way.id, &way);
        }
    }
    // A way that is not taken so is left to its first row, which tells why.
    const auto made =
        TakeWaysForTheirPeriods(*context.database, transaction, keys.periodTable, taken, withoutPeriod, keys.looked);
    for (const auto& [id, period] : made)
        if (const auto way = wayOf.find(id); way != wayOf.end())
        {
            const std::wstring key = way->second->directionCode + L" - " + way->second->wayCode;
            keys.taken[key] = {way->second->directionCode, way->second->wayCode, id, stepCommits};
            Enter(key, keys, period, true);
        }
}
