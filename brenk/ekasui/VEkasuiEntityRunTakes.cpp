// The ways that an entity file's run takes again after a step commit let them go, before their next rows are written:
// together at the first row after the commit that meets a way taken before it, so that another program's hold of a
// way taken since (the editor's edit of it) refuses the way's rows to come instead of holding their statements.

#include "brenk/ekasui/VEkasuiEntityRun.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/SrvCodes.h"
#include "brenk/passport/WaysLook.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace
{
const wchar_t WrittenMeanwhile[] = L": данные пути изменены другой программой во время этой работы";
} // namespace

std::optional<std::int64_t> VEkasuiEntityRun::Cached(const VEkasuiRow& row, VEkasuiKeys& keys, const std::wstring& key)
{
    if (const auto taken = keys.taken.find(key); taken != keys.taken.end() && taken->second.commits != stepCommits)
        TakeAgain(row);
    if (const auto refused = keys.refusedUntold.find(key); refused != keys.refusedUntold.end())
    {
        VLogStream(LogLevelError) << refused->second << L": строки не загружены";
        keys.refusedUntold.erase(refused);
        TellNoPeriod(row, keys, false);
    }
    return keys.found.at(key);
}

void VEkasuiEntityRun::TakeAgain(const VEkasuiRow& row)
{
    // After the commit and the rows sent before it.
    Flush();
    std::vector<std::pair<VEkasuiKeys*, std::vector<std::wstring>>> due;
    bool begun = false;
    TakeBegunAgain([&] { return TakeDueTogether(row, due, begun); },
                   [&]
                   {
                       if (!BeginAgain())
                           return false;
                       begun = true;
                       return true;
                   });
    for (const auto& [keys, entries] : due)
        for (const std::wstring& key : entries)
            TakeAgain(*keys, key);
}

VWaysLooked VEkasuiEntityRun::TakeDueTogether(const VEkasuiRow& row,
                                              std::vector<std::pair<VEkasuiKeys*, std::vector<std::wstring>>>& due,
                                              bool begunAgain)
{
    std::vector<VEkasuiKeys*> tables;
    for (VEkasuiTarget& target : targets)
        tables.push_back(&target.keys);
    for (VEkasuiKeys& keys : kinds)
        tables.push_back(&keys);
    // A way is let go once none of its rows to come writes: those of another target's filter value are skipped.
    const auto toCome = [&](const VEkasuiTakenWay& taken)
    {
        if (taken.direction == row.direction && taken.way == row.way)
            return true;
        const auto last = opened.lastRows.find({taken.direction, taken.way});
        if (last == opened.lastRows.end())
            return true;
        return std::any_of(last->second.begin(), last->second.end(),
                           [&](const auto& kind)
                           { return kind.second > rowNumber && TargetOf(kind.first) != nullptr; });
    };
    VIBDatabase& database = *context.database;
    // The ways that this run began, whose rows of the table another run wrote since: the start again of the
    // transaction, which sees that run's commit, never takes them for the rest of this run's rows. Rows updated in
    // place replace none of another's: each run's stand beside the other's.
    const auto written = [&](const VEkasuiKeys& keys, const VEkasuiTakenWay& taken)
    {
        if (!begunAgain || entity.updatesInPlace)
            return false;
        if (!keys.byWay)
            return WrittenByAnother(database, transaction, keys.periodTable, taken.wayId, committedIn);
        return WrittenByAnother(database, transaction, {keys.periodTable.dataTable, {}, {}}, taken.wayId, committedIn,
                                keys.column);
    };
    // By table, the keys of found whose ways are taken again.
    due.clear();
    std::vector<std::int64_t> wayIds;
    std::vector<std::pair<VEkasuiKeys*, std::wstring>> refused;
    for (VEkasuiKeys* keys : tables)
    {
        due.emplace_back(keys, std::vector<std::wstring>());
        for (const auto& [key, taken] : keys->taken)
            if (taken.commits != stepCommits && keys->found.at(key) && toCome(taken))
            {
                if (written(*keys, taken))
                {
                    refused.emplace_back(keys, key);
                    continue;
                }
                due.back().second.push_back(key);
                wayIds.push_back(taken.wayId);
            }
    }
    for (const auto& [keys, key] : refused)
    {
        const VEkasuiTakenWay& taken = keys->taken.at(key);
        Refuse(*keys, key, TakenWhat(*keys, taken.direction, taken.way) + WrittenMeanwhile);
    }
    for (const VPeriodWay& way : lockedAhead)
        if (toCome({way.directionCode, way.wayCode, way.id, 0}))
            wayIds.push_back(way.id);
    // In the order of their ids, as every import takes them.
    std::sort(wayIds.begin(), wayIds.end());
    wayIds.erase(std::unique(wayIds.begin(), wayIds.end()), wayIds.end());
    VWaysLooked again = LookAtWays(database, transaction, wayIds);
    lockedAt = stepCommits;
    const auto idsOf = [](const VEkasuiKeys& keys, const std::vector<std::wstring>& entries)
    {
        std::vector<std::int64_t> ids;
        for (const std::wstring& key : entries)
            ids.push_back(keys.taken.at(key).wayId);
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        return ids;
    };
    // Where the file's ways were taken ahead in the order of their ids, those to come go so again, all first: with the
    // take of the first table of periods due, or by themselves.
    const std::vector<std::int64_t> inOrder =
        lockedAhead.empty() || wayIds.size() < 2 ? std::vector<std::int64_t>() : wayIds;
    VEkasuiKeys* carrier = nullptr;
    std::vector<std::int64_t> carried;
    for (auto& [keys, entries] : due)
    {
        if (entries.empty())
            continue;
        keys->looked = again;
        if (carrier == nullptr && !keys->byWay)
        {
            carrier = keys;
            carried = idsOf(*keys, entries);
        }
    }
    if (carrier != nullptr)
    {
        carried.insert(carried.end(), inOrder.begin(), inOrder.end());
        TakeWaysForTheirPeriods(database, transaction, carrier->periodTable, carried, {}, carrier->looked);
        again.conflicted = carrier->looked.conflicted;
    }
    again.conflicted =
        TakenInOrder(carrier != nullptr ? carrier->looked : again, carrier != nullptr, inOrder) || again.conflicted;
    // A table of ways has no periods: its ways are taken as the way itself (no table of periods), but for those taken
    // in order, which it holds already.
    for (const auto& [keys, entries] : due)
    {
        std::vector<std::int64_t> ids =
            entries.empty() || keys == carrier ? std::vector<std::int64_t>() : idsOf(*keys, entries);
        if (keys->byWay)
        {
            const auto& looked = keys->looked.ways;
            std::erase_if(ids,
                          [&looked](std::int64_t way)
                          {
                              const auto found = looked.find(way);
                              return found != looked.end() && found->second == VWayLooked::Taken;
                          });
        }
        if (ids.empty())
            continue;
        TakeWaysForTheirPeriods(database, transaction, keys->byWay ? VPeriodTable{} : keys->periodTable, ids, {},
                                keys->looked);
        again.conflicted = again.conflicted || keys->looked.conflicted;
    }
    return again;
}

bool VEkasuiEntityRun::BeginAgain()
{
    // The rows gathered and sent before go first, under the takes that they found.
    FlushGroup();
    if (rowSavepoint.IsOpen() || rowsInserting > 0)
        return false;
    reporter.WriteAtOnce();
    committedIn.Note(*context.database, transaction);
    CommitStep(*context.database, transaction, VStepCommitKind::Restart);
    Committed();
    return true;
}

void VEkasuiEntityRun::LockAgainAfterACommit(const VEkasuiRow& row)
{
    if (!lockedAhead.empty() && lockedAt != stepCommits)
        TakeAgain(row);
}

void VEkasuiEntityRun::TakeAgain(VEkasuiKeys& keys, const std::wstring& key)
{
    VEkasuiTakenWay& taken = keys.taken.at(key);
    std::wstring refusal;
    if (TakeWayForImport(*context.database, transaction, TakenKind(keys), taken.wayId,
                         TakenWhat(keys, taken.direction, taken.way), &refusal, &keys.looked))
    {
        taken.commits = stepCommits;
        if (keys.dated)
            keys.datedTakes[taken.wayId] = stepCommits;
        return;
    }
    Refuse(keys, key, refusal);
}

void VEkasuiEntityRun::Refuse(VEkasuiKeys& keys, const std::wstring& key, const std::wstring& refusal)
{
    // Its rows of the steps committed stay; the rest of its rows find no period, and its stored rows that no row of
    // the run replaced are not emptied.
    std::optional<std::int64_t>& period = keys.found.at(key);
    keys.unreplaced.erase(*period);
    period.reset();
    keys.taken.erase(key);
    keys.refusedUntold[key] = refusal;
}

bool VEkasuiEntityRun::TakeForDeletes(const VEkasuiRow& row, VEkasuiKeys& keys)
{
    const std::optional<std::int64_t> way = StoredWay(row);
    if (!way)
        return true;
    if (const auto taken = deleteTakes.find(*way); taken != deleteTakes.end() && taken->second == stepCommits)
        return true;
    // After a step commit the ways to come are locked again in the order of their ids first, as for a row that
    // writes, so that the delete's own take meets its way locked already.
    LockAgainAfterACommit(row);
    TakeDueInOrder(keys);
    if (HeldInTheStep(row, keys, *way))
    {
        deleteTakes[*way] = stepCommits;
        return true;
    }
    // After the rows sent before.
    Flush();
    TakeWayTogether(row, keys, *way);
    std::wstring refusal;
    if (TakeWayForImport(*context.database, transaction, TakenKind(keys), *way, TakenWhat(keys, row.direction, row.way),
                         &refusal, &keys.looked))
    {
        deleteTakes[*way] = stepCommits;
        return true;
    }
    if (deletesRefused.insert(*way).second)
    {
        VLogStream(LogLevelError) << refusal << L": строки не удалены";
        Audit(row, VSrvKind::Error, srv_code::DeleteRefused, refusal + L": строки не удалены", {}, row.storedRowstamp);
    }
    return false;
}

bool VEkasuiEntityRun::HeldInTheStep(const VEkasuiRow& row, const VEkasuiKeys& keys, std::int64_t way) const
{
    if (keys.dated)
    {
        const auto taken = keys.datedTakes.find(way);
        return taken != keys.datedTakes.end() && taken->second == stepCommits;
    }
    const auto taken = keys.taken.find(row.key);
    return taken != keys.taken.end() && taken->second.wayId == way && taken->second.commits == stepCommits;
}

void VEkasuiEntityRun::TakeFirstAfterACommit(const VEkasuiRow& row, VEkasuiKeys& keys)
{
    // Before the first commit the ways known were taken ahead, with the transaction's start; a dated table's way taken
    // in the step for other dates is taken still.
    if (stepCommits == 0)
        return;
    if (const auto known = context.ways.find(row.key);
        known != context.ways.end() && known->second > 0 && !HeldInTheStep(row, keys, known->second))
        TakeWayTogether(row, keys, known->second);
}

void VEkasuiEntityRun::TakeWayTogether(const VEkasuiRow& row, VEkasuiKeys& keys, std::int64_t way)
{
    if (const auto known = keys.looked.ways.find(way);
        known != keys.looked.ways.end() && known->second != VWayLooked::Free)
        return;
    VIBDatabase& database = *context.database;
    // A table of ways has no periods: the way's rows go with the way itself.
    const VPeriodTable table = keys.byWay ? VPeriodTable{} : keys.periodTable;
    const VWaysLooked look =
        TakeBegunAgainAtARow(row,
                             [&]
                             {
                                 VWaysLooked taken = LookAtWays(database, transaction, {way});
                                 TakeWaysForTheirPeriods(database, transaction, table, {way}, {}, taken);
                                 return taken;
                             });
    if (const auto found = look.ways.find(way); found != look.ways.end())
        keys.looked.ways[way] = found->second;
}

VWaysLooked VEkasuiEntityRun::TakeBegunAgainAtARow(const VEkasuiRow& row, const std::function<VWaysLooked()>& take)
{
    // In a transaction begun again the ways to come, which the commit let go, are taken again first, as after any
    // step commit, in the same round: a round of theirs refused by another run's commit begins the transaction again
    // as the row's own take does, so that the rounds are RoundsAfterACommit at most in all.
    bool begun = false;
    std::vector<std::pair<VEkasuiKeys*, std::vector<std::wstring>>> due;
    const VWaysLooked look = TakeBegunAgain(
        [&]
        {
            const bool toCome = begun && TakeDueTogether(row, due, true).conflicted;
            VWaysLooked taken = take();
            taken.conflicted = taken.conflicted || toCome;
            return taken;
        },
        [&]
        {
            if (!BeginAgain())
                return false;
            Flush();
            begun = true;
            return true;
        });
    for (const auto& [target, entries] : due)
        for (const std::wstring& key : entries)
            TakeAgain(*target, key);
    return look;
}

bool VEkasuiEntityRun::TakeWayAtItsRow(const VEkasuiRow& row, VEkasuiKeys& keys, std::int64_t way,
                                       std::wstring& refusal)
{
    bool taken = false;
    bool changed = false;
    TakeBegunAgainAtARow(row,
                         [&]
                         {
                             changed = false;
                             taken = TakeWayForImport(*context.database, transaction, TakenKind(keys), way,
                                                      TakenWhat(keys, row.direction, row.way), &refusal, &keys.looked,
                                                      &changed);
                             VWaysLooked look;
                             look.conflicted = changed;
                             return look;
                         });
    // Given up while refused so: told as a take that does not begin again tells it.
    if (changed)
        VLogStream(LogLevelWarn) << refusal;
    return taken;
}

VPeriodKind VEkasuiEntityRun::TakenKind(const VEkasuiKeys& keys)
{
    if (keys.byWay)
        return {};
    return {keys.periodTable.periodTable, keys.periodTable.trainType};
}

std::wstring VEkasuiEntityRun::TakenWhat(const VEkasuiKeys& keys, const std::wstring& direction,
                                         const std::wstring& way)
{
    if (keys.byWay)
        return L"Путь " + direction + L" - " + way + L" в таблице " + StringToWString(keys.periodTable.dataTable);
    return PeriodWhat(keys.periodTable, direction, way);
}
