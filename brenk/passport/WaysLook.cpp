#include "brenk/passport/WaysLook.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/VImportHold.h"
#include "brenk/passport/WayChangeRows.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <algorithm>
#include <string>

namespace
{
using way_change::HeldByAnother;
using way_change::LockWayRowsBut;

// The ways of a statement of the look: every chunk has the same text, so that one prepared statement takes them all,
// the last one repeating its last way.
constexpr std::size_t WaysAtOnce = 32;

std::string WayList()
{
    std::string list = "(?";
    for (std::size_t i = 1; i < WaysAtOnce; ++i)
        list += ", ?";
    return list + ")";
}

std::vector<VIBField> ChunkParams(const std::vector<std::int64_t>& wayIds, std::size_t first)
{
    const std::size_t end = std::min(first + WaysAtOnce, wayIds.size());
    std::vector<VIBField> params;
    for (std::size_t i = 0; i < WaysAtOnce; ++i)
        params.push_back(MakeInt64Param(wayIds[std::min(first + i, end - 1)]));
    return params;
}

// A way to look at, with the ids of its rows that the asking transaction holds itself (its own edit of the way).
struct VWayToLook
{
    std::int64_t id = 0;
    std::vector<std::int64_t> own;
};

// What the transaction tells of the ways itself, in one query a chunk: its notes of ways held and its own rows of
// them, the rows of those ways alone. The ways left to look at, which it neither noted nor holds, go to free with
// their rows that it holds.
void AskTheTransaction(VIBDatabase& database, VIBTransaction& transaction, const std::vector<std::int64_t>& wayIds,
                       VWaysLooked& looked, std::vector<VWayToLook>& free)
{
    // A note counts in the transaction of the number that made it (HeldNoteOf).
    const std::string noted =
        "rdb$get_context('USER_TRANSACTION', 'WAY_HELD_' || w.id) = cast(current_transaction as varchar(20))";
    const std::string sql = "select w.id, iif(" + noted +
                            ", 1, null), c.id from adm_way w left join srv_way_change c "
                            "on c.adm_way_id = w.id and c.rdb$record_version = current_transaction where w.id in " +
                            WayList() + " and (c.id is not null or " + noted + ")";
    for (std::size_t first = 0; first < wayIds.size(); first += WaysAtOnce)
    {
        VIBDataHandlerParameter rows;
        database.QueryCachedWithParams(transaction, sql, ChunkParams(wayIds, first), rows);
        std::unordered_map<std::int64_t, bool> noted;
        std::unordered_map<std::int64_t, std::vector<std::int64_t>> own;
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        {
            const std::int64_t wayId = rows.GetField(row, 0).GetInt();
            noted[wayId] = noted[wayId] || !rows.GetField(row, 1).IsNull();
            if (!rows.GetField(row, 2).IsNull())
                own[wayId].push_back(rows.GetField(row, 2).GetInt());
        }
        for (std::size_t i = first; i < std::min(first + WaysAtOnce, wayIds.size()); ++i)
        {
            const std::int64_t wayId = wayIds[i];
            const std::vector<std::int64_t>& held = own[wayId];
            if (noted[wayId])
                looked.ways[wayId] = VWayLooked::NotedHeld;
            else if (std::find(held.begin(), held.end(), -wayId) != held.end())
                looked.ways[wayId] = VWayLooked::Own;
            else
                free.push_back({wayId, held});
        }
    }
}

// The ways of one lock of the look, from first on: at most WaysAtOnce ways with at most WaysAtOnce rows that the
// asking transaction holds. A way of more such rows is left to TakeWayForImport's own look.
std::size_t NextGroup(const std::vector<VWayToLook>& ways, std::size_t first, std::vector<VIBField>& params)
{
    std::vector<std::int64_t> group;
    std::vector<std::int64_t> own;
    std::size_t next = first;
    for (; next < ways.size() && group.size() < WaysAtOnce; ++next)
    {
        if (ways[next].own.size() > WaysAtOnce)
            continue;
        if (own.size() + ways[next].own.size() > WaysAtOnce)
            break;
        group.push_back(ways[next].id);
        own.insert(own.end(), ways[next].own.begin(), ways[next].own.end());
    }
    params = group.empty() ? std::vector<VIBField>() : ChunkParams(group, 0);
    // No row of the table has the id 0.
    for (std::size_t i = 0; i < WaysAtOnce; ++i)
        params.push_back(MakeInt64Param(i < own.size() ? own[i] : 0));
    return next;
}

// Locks the ways' rows in the look a group a statement, all but those that the asking transaction holds, and makes
// the ways' own rows that it does not see: a group that meets a row held goes whole to held.
void LockByTheGroup(VIBDatabase& database, VIBTransaction& look, const std::vector<VWayToLook>& ways,
                    VWaysLooked& looked, std::vector<VWayToLook>& held)
{
    // The rows locked and the ways' own rows made in one request: the rows locked are no answer, only the lock.
    std::string declared;
    std::string wayMarks;
    std::string ownMarks;
    for (std::size_t i = 0; i < WaysAtOnce; ++i)
    {
        declared += (i == 0 ? "w" : ", w") + std::to_string(i) + " bigint = ?";
        wayMarks += (i == 0 ? ":w" : ", :w") + std::to_string(i);
        ownMarks += (i == 0 ? ":o" : ", :o") + std::to_string(i);
    }
    for (std::size_t i = 0; i < WaysAtOnce; ++i)
        declared += ", o" + std::to_string(i) + " bigint = ?";
    // The ways' hold rows too, which an import keeps between its steps, unless an import's hold is over the
    // connection (its ways were kept before the look).
    const std::string holdRows = KeepsForTheLooks(database) ? "insert into srv_way_hold (adm_way_id) select w.id from "
                                                              "adm_way w where w.id in (" +
                                                                  wayMarks + "); "
                                                            : std::string();
    const std::string lock = "execute block (" + declared + ") as declare id bigint; begin " + holdRows +
                             "for select id from srv_way_change where adm_way_id in (" + wayMarks +
                             ") and id not in (" + ownMarks +
                             ") with lock into :id do begin end insert into srv_way_change (id, adm_way_id) select "
                             "-w.id, w.id from adm_way w where w.id in (" +
                             wayMarks + ") and not exists (select 1 from srv_way_change c where c.id = -w.id); end";
    std::vector<VIBField> params;
    for (std::size_t first = 0, next = 0; first < ways.size(); first = next)
    {
        next = NextGroup(ways, first, params);
        if (params.size() == WaysAtOnce)
            continue;
        try
        {
            // Every look of the run sends this one text: prepared at its first execution, kept for the later ones.
            database.ExecuteCachedWithParams(look, lock, params, VFirstExecution::Prepared);
        }
        catch (const VIBException& error)
        {
            if (!HeldByAnother(error))
                throw;
            for (std::size_t i = first; i < next; ++i)
                if (ways[i].own.size() <= WaysAtOnce)
                    held.push_back(ways[i]);
            continue;
        }
        for (std::size_t i = first; i < next; ++i)
            if (ways[i].own.size() <= WaysAtOnce)
                looked.ways[ways[i].id] = VWayLooked::Free;
    }
}
} // namespace

VWaysLooked LookAtWays(VIBDatabase& database, VIBTransaction& transaction, const std::vector<std::int64_t>& wayIds)
{
    VWaysLooked looked;
    // The ways that another import keeps until its end are held, whatever their rows of changes tell.
    const std::set<std::int64_t> notKept = KeepForTheImport(database, wayIds);
    std::vector<std::int64_t> open;
    for (const std::int64_t wayId : wayIds)
        if (!notKept.contains(wayId))
            open.push_back(wayId);
        else
            looked.ways[wayId] = VWayLooked::Held;
    if (open.empty())
        return looked;
    std::vector<VWayToLook> free;
    AskTheTransaction(database, transaction, open, looked, free);
    if (free.empty())
        return looked;
    std::vector<VWayToLook> held;
    {
        VIBTransaction look;
        database.StartTransactionWithoutWaiting(look);
        VIBTransactionGuard guard(database, look);
        LockByTheGroup(database, look, free, looked, held);
    }
    if (held.empty())
        return looked;
    // The ways of a group that met a row held, one by one: a way held waits a moment, the others take none. The look
    // reads what others committed, so that a way that another program (an import that takes it in the order of the
    // ids) commits during the moment is found free, not held.
    VIBTransaction look;
    way_change::StartLookOfAMoment(database, look);
    VIBTransactionGuard guard(database, look);
    for (const VWayToLook& way : held)
        try
        {
            LockWayRowsBut(database, look, way.id, way.own);
            looked.ways[way.id] = VWayLooked::Free;
        }
        catch (const VIBException& error)
        {
            if (!HeldByAnother(error))
                throw;
            VLogStream(LogLevelDebug) << L"Путь " << way.id << L" занят: " << error.GetFullText();
            looked.ways[way.id] = VWayLooked::Held;
        }
    return looked;
}

VWaysLooked TakeBegunAgain(const std::function<VWaysLooked()>& take, const std::function<bool()>& beginAgain)
{
    VWaysLooked looked = take();
    for (int round = 0; looked.conflicted && round < RoundsAfterACommit && beginAgain(); ++round)
        looked = take();
    return looked;
}

void VRunTransactions::Note(VIBDatabase& database, const VIBTransaction& transaction)
{
    const std::string number = database.GetTransactionInfo(transaction);
    if (!number.empty())
        numbers.insert(std::stoll(number));
}

bool WrittenByAnother(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table, std::int64_t wayId,
                      const VRunTransactions& run, const std::string& wayColumn)
{
    if (run.numbers.empty())
        return false;
    std::string sql;
    std::vector<VIBField> params;
    if (table.periodTable.empty())
    {
        sql = "select rdb$record_version from " + table.dataTable + " where " + wayColumn + " = ?";
        params.push_back(MakeInt64Param(wayId));
    }
    else
    {
        const std::string train = table.trainType ? " and p.enu_type_train_id = ?" : "";
        sql = "select p.rdb$record_version from " + table.periodTable + " p where p.adm_way_id = ?" + train +
              " union all select d.rdb$record_version from " + table.dataTable + " d join " + table.periodTable +
              " p on p.id = d." + table.PeriodColumn() + " where p.adm_way_id = ?" + train;
        for (int part = 0; part < 2; ++part)
        {
            params.push_back(MakeInt64Param(wayId));
            if (table.trainType)
                params.push_back(MakeInt32Param(*table.trainType));
        }
    }
    VIBDataHandlerParameter versions;
    database.QueryCachedWithParams(transaction, sql, params, versions);
    const std::int64_t first = *run.numbers.begin();
    for (std::size_t row = 0; row < versions.GetRowCount(); ++row)
        if (const std::int64_t version = versions.GetField(row, 0).GetInt();
            version > first && !run.numbers.contains(version))
            return true;
    return false;
}
