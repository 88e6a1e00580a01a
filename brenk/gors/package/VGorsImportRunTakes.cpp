// The ways that a package run takes again after a step's commit let them go: all those whose rows come within the step
// at its first take, in the order of their ids, and at the run's end those of the stored rows that it deletes.

#include "brenk/gors/package/VGorsImportRun.h"

#include "baselib/strlib/Strings.h"
#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/SrvCodes.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/WaysLook.h"

#include <boost/format.hpp>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

bool VGorsImportRun::TakeAgain(const std::pair<std::string, std::wstring>& key, const VWaysLooked& looked)
{
    VTakenWay& taken = takenAt.at(key);
    taken.commits = commits;
    std::optional<std::int64_t>& period = periods.at(key);
    if (!period)
        return true;
    const VPeriodTable& table = taken.table;
    if (TakeWayForImport(*context.database, transaction, {table.periodTable, table.trainType}, taken.wayId,
                         PeriodWhat(table, taken.directionCode, taken.wayCode), nullptr, &looked))
        return true;
    // Its rows of the steps committed stay written; the rest of the way's rows of the run are refused without a word
    // more, and its stored rows that those written did not replace stay, kept by the way's refusal, not by a check.
    refusedWays.insert(key.second);
    std::erase(replacing, PeriodKey(table, *period));
    if (const auto rows = stored.find(PeriodKey(table, *period)); rows != stored.end())
    {
        if (rows->second.tracked)
            RefuseAnywhere(rows->second, VKeptBy::Busy);
        else if (!rows->second.replaced)
            rows->second.Refused(VKeptBy::Busy, walked);
    }
    period = std::nullopt;
    return false;
}

void VGorsImportRun::TakeTogether(const std::vector<std::pair<std::string, std::wstring>>& keys, VWaysLooked& looked)
{
    // By period table (and train type), each table's ways in the order of their ids.
    std::map<std::string, std::pair<const VPeriodTable*, std::vector<std::int64_t>>> byTable;
    for (const auto& key : keys)
        if (periods.at(key))
        {
            auto& [table, ids] = byTable[key.first];
            table = &takenAt.at(key).table;
            ids.push_back(takenAt.at(key).wayId);
        }
    // The ways of several tables all go first, in the order of their ids, with the first table's take: each later
    // table's take then meets them taken already, and two runs at once never hold each a way that the other waits
    // for, whatever tables name them.
    if (byTable.size() > 1)
        for (auto later = std::next(byTable.begin()); later != byTable.end(); ++later)
            byTable.begin()->second.second.insert(byTable.begin()->second.second.end(), later->second.second.begin(),
                                                  later->second.second.end());
    for (auto& [name, group] : byTable)
    {
        std::vector<std::int64_t>& ids = group.second;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        TakeWaysForTheirPeriods(*context.database, transaction, *group.first, ids, {}, looked);
    }
}

VWaysLooked VGorsImportRun::LookAgain(const std::vector<std::pair<std::string, std::wstring>>& keys)
{
    std::vector<std::int64_t> wayIds;
    for (const auto& key : keys)
        if (periods.at(key))
            wayIds.push_back(takenAt.at(key).wayId);
    // In the order of their ids, as every import takes them.
    std::sort(wayIds.begin(), wayIds.end());
    wayIds.erase(std::unique(wayIds.begin(), wayIds.end()), wayIds.end());
    return LookAtWays(*context.database, transaction, wayIds);
}

std::set<std::wstring> VGorsImportRun::UntriedWays() const
{
    std::set<std::wstring> withPeriod;
    std::set<std::wstring> without;
    for (const auto& [key, period] : periods)
        (period ? withPeriod : without).insert(key.second);
    // A lookup ahead that found none waits for the way's first row, which tells it.
    for (const auto& [key, lookup] : lookedUpAhead)
        without.insert(key.second);
    std::set<std::wstring> untried = refusedWays;
    for (const std::wstring& way : without)
        if (!withPeriod.contains(way))
            untried.insert(way);
    return untried;
}

std::int64_t VGorsImportRun::StepEnd() const
{
    // The current row is the last one walked. The step's commit comes with its attempt past the cadence and one more
    // (StepCommitDue), of which it made those counted; the current row's own counts among them or comes on top, so
    // that the rows from it on hold one more (at worst a row of the next step, whose way is taken a step early).
    const std::int64_t from = std::max<std::int64_t>(countedWalked - 1, 0);
    std::int64_t left = static_cast<std::int64_t>(context.commitCadence) + 3 - static_cast<std::int64_t>(attempts);
    std::int64_t end = from + std::max<std::int64_t>(left, 0);
    const std::set<std::wstring> untried = UntriedWays();
    for (const auto& [run, way] : attemptedRuns)
    {
        if (run.last < from || untried.contains(way))
            continue;
        const std::int64_t first = std::max(run.first, from);
        const std::int64_t rows = run.last - first + 1;
        end = first + left;
        if (rows >= left)
            break;
        left -= rows;
        end = run.last + 1 + left;
    }
    // Never short of the cadence's rows from the current one, as where every row counted makes an attempt.
    return std::max(end, countedWalked + static_cast<std::int64_t>(context.commitCadence));
}

void VGorsImportRun::TakePending()
{
    const bool committed = tookToComeAt != commits;
    if (pendingTakes.empty() && !committed)
        return;
    std::vector<std::pair<std::string, std::wstring>> keys = std::exchange(pendingTakes, {});
    // A way pended twice (taken in a step whose blocks went back, and come since) is taken once.
    std::set<std::pair<std::string, std::wstring>> pended;
    std::erase_if(keys, [&](const auto& key) { return !pended.insert(key).second; });
    const std::size_t cameSince = keys.size();
    // The ways whose periods were found before the commit and whose rows come within the step (from the current
    // row on) go with them, so that the run takes the step's ways all at once in the order of their ids, as its
    // lookups took them before its first step, not each at the block of its rows.
    if (committed)
    {
        tookToComeAt = commits;
        const std::int64_t stepEnd = StepEnd();
        for (const auto& [key, period] : periods)
            if (VTakenWay& taken = takenAt.at(key);
                period && taken.commits != commits && !refusedWays.contains(key.second))
                if (const auto rows = rowsOfWay.find(key.second);
                    rows == rowsOfWay.end() ||
                    std::any_of(rows->second.begin(), rows->second.end(),
                                [&](const VPackageKeys::VRowRun& run)
                                { return run.first < stepEnd && run.last + 1 >= countedWalked; }))
                {
                    taken.rowsBefore = taken.rowCame;
                    if (!pended.contains(key))
                        keys.push_back(key);
                }
    }
    if (keys.empty())
        return;
    // The looks and takes go right behind the block on its way, whose outcomes are told with the next block's.
    AwaitWriterOf(transaction);
    // A way that another run took and committed after this transaction began cannot be locked in it (its rows of
    // changes changed since; the take notes the look conflicted): at the first take after a commit the transaction
    // holds nothing of the step yet, and begins again, so that it sees that commit, and the ways are looked at and
    // taken again, a few times at most. A way that another program holds still is refused as before.
    VWaysLooked looked = TakeBegunAgain(
        [&]
        {
            VWaysLooked look = LookAgain(keys);
            TakeTogether(keys, look);
            return look;
        },
        [&]
        {
            if (!committed || streaming)
                return false;
            ::CommitStep(*context.database, transaction, VStepCommitKind::Restart);
            return true;
        });
    // The same at a later take of the step (a way whose rows the first take after the commit did not cover): the
    // step's blocks on their way go back to the queue, the rows written since the commit are committed as a step's,
    // and the step's ways are taken again as at the first take after a commit, once: those of this take, those taken
    // while the step's blocks went (Settle), those whose rows come from the current row on, and those of every row in
    // the queue, which the commit let go before their rows went.
    if (looked.conflicted && (!committed || streaming) && CommitToTakeAgain())
    {
        pendingTakes.insert(pendingTakes.end(), keys.begin(), keys.end());
        TakePending();
        return;
    }
    std::vector<std::pair<std::string, std::wstring>> refused;
    std::set<std::pair<std::string, std::wstring>> refusedCame;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!TakeAgain(keys[i], looked))
        {
            refused.push_back(keys[i]);
            if (i < cameSince)
                refusedCame.insert(keys[i]);
        }
        else if (streaming)
            takenInStep.push_back(keys[i]);
    if (refused.empty())
        return;
    // The refused ways' rows queued since the commit go nowhere: they were not planned yet.
    Settle();
    std::erase_if(queued, [this](const VRowToWrite& row) { return OfRefusedWay(row); });
    // A way whose rows came since the commit is told now, the others at their next rows.
    for (const auto& key : refused)
        if (refusedCame.contains(key) && takenAt.at(key).rowCame)
            TellBusy(key);
        else
            refusedUntold.insert(key);
}

bool VGorsImportRun::OfRefusedWay(const VRowToWrite& row) const
{
    // A row of a kilometre names its direction alone: its way is that of its period.
    return refusedWays.contains(row.way != nullptr ? row.way->second : row.directionCode + L" - " + row.wayCode);
}

void VGorsImportRun::TellBusy(const std::pair<std::string, std::wstring>& key)
{
    const VTakenWay& taken = takenAt.at(key);
    // A way whose rows all came after the commit, its period found ahead, has none written.
    Reject(VSrvKind::Error, srv_code::NoCurrentPeriod,
           ((taken.rowsBefore ? boost::wformat(L"Путь %s направления %s занят другой программой: его строки таблицы "
                                               L"%s, записанные до того, сохранены, остальные не загружены; "
                                               L"повторите импорт")
                              : boost::wformat(L"Путь %s направления %s занят другой программой: его строки таблицы "
                                               L"%s не загружены; повторите импорт")) %
            taken.wayCode % taken.directionCode % StringToWString(taken.table.dataTable))
               .str(),
           taken.directionCode, taken.wayCode);
}

void VGorsImportRun::TellRefusedAtItsRow(const std::pair<std::string, std::wstring>& key)
{
    if (refusedUntold.erase(key) != 0)
        TellBusy(key);
}

void VGorsImportRun::PendTakenInStep()
{
    for (auto& key : std::exchange(takenInStep, {}))
        if (!refusedWays.contains(key.second) && periods.at(key))
            pendingTakes.push_back(std::move(key));
}

std::vector<VGorsImportRun::VRowToWrite> VGorsImportRun::TakeAgainForTheStep(VStepInFlight& step, bool counted)
{
    std::vector<std::pair<std::string, std::wstring>> waiting = std::exchange(pendingTakes, {});
    PendTakenInStep();
    for (auto& key : std::exchange(step.taken, {}))
        if (!refusedWays.contains(key.second) && periods.at(key))
            pendingTakes.push_back(std::move(key));
    if (!pendingTakes.empty())
    {
        // The step's rows stand where TakePending drops those of the ways it refuses; a way refused is told there,
        // and the rows of the step go then, before the rows read since.
        std::vector<VRowToWrite> later = std::exchange(queued, std::move(step.rows));
        commits -= counted ? 1 : 0;
        TakePending();
        commits += counted ? 1 : 0;
        step.rows = std::exchange(queued, std::move(later));
        std::erase_if(queued, [this](const VRowToWrite& row) { return OfRefusedWay(row); });
    }
    pendingTakes.insert(pendingTakes.end(), waiting.begin(), waiting.end());
    return std::move(step.rows);
}

bool VGorsImportRun::CommitToTakeAgain()
{
    if (stop.stop_requested())
        return false;
    Settle();
    ++commits;
    ::CommitStep(*context.database, transaction, VStepCommitKind::Restart);
    PendTakesOfQueued();
    return true;
}

void VGorsImportRun::PendTakesOfQueued()
{
    // The queued rows of each way of a period found or taken before the last commit: a way whose rows came only so has
    // none written.
    std::map<std::pair<std::string, std::wstring>, std::uint32_t> heldBack;
    for (const VRowToWrite& row : queued)
        if (row.way != nullptr && periods.at(*row.way) && takenAt.at(*row.way).commits != commits)
            ++heldBack[*row.way];
    for (const auto& [key, rows] : heldBack)
    {
        VTakenWay& taken = takenAt.at(key);
        taken.commits = commits;
        taken.rowsBefore = taken.rowsCame > rows;
        pendingTakes.push_back(key);
    }
}

std::vector<std::pair<std::string, std::wstring>> VGorsImportRun::WaysForTheEnd() const
{
    std::vector<std::pair<std::string, std::wstring>> keys;
    for (const auto& [key, period] : periods)
    {
        if (!period || takenAt.at(key).commits == commits)
            continue;
        const auto rows = stored.find(PeriodKey(takenAt.at(key).table, *period));
        if (rows != stored.end() && rows->second.tracked && rows->second.replaced && rows->second.left != 0 &&
            std::find(rows->second.refusedAt.begin(), rows->second.refusedAt.end(), std::nullopt) ==
                rows->second.refusedAt.end())
            keys.push_back(key);
    }
    return keys;
}

void VGorsImportRun::TakeWaysForTheEnd()
{
    // A way that another run took and committed after this transaction began cannot be locked in it (its rows of
    // changes changed since; the take notes the look conflicted), nor its stored rows deleted: the rows written so far
    // are committed as a step's, and the ways of the stored rows to delete looked at and taken again in the
    // transaction begun then, which sees that commit, a few times at most. A way that another program holds still
    // keeps its stored rows as before.
    std::vector<std::pair<std::string, std::wstring>> keys;
    const VWaysLooked looked = TakeBegunAgain(
        [&]
        {
            keys = WaysForTheEnd();
            VWaysLooked look;
            if (!keys.empty())
            {
                look = LookAgain(keys);
                TakeTogether(keys, look);
            }
            return look;
        },
        [&]
        {
            ++commits;
            ::CommitStep(*context.database, transaction, VStepCommitKind::Restart);
            return true;
        });
    for (const auto& key : keys)
        TakeAgain(key, looked);
}
