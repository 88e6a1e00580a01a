#include "brenk/passport/RowMadeMeanwhile.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <algorithm>
#include <cctype>
#include <locale>

namespace
{
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Whether the constraint or index of the name is the key: of its table, on its columns.
bool IsTheKey(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& name, const VGuardedKey& key)
{
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(
        transaction,
        "select trim(i.rdb$relation_name), trim(s.rdb$field_name) from rdb$indices i join rdb$index_segments s on "
        "s.rdb$index_name = i.rdb$index_name where i.rdb$unique_flag = 1 and i.rdb$index_name = coalesce((select "
        "c.rdb$index_name from rdb$relation_constraints c where c.rdb$constraint_name = ?), ?)",
        {MakeTextParam(name), MakeTextParam(name)}, rows);
    std::vector<std::string> columns;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        if (WStringToString(rows.GetField(row, 0).GetText(std::locale::classic())) != Upper(key.table))
            return false;
        columns.push_back(WStringToString(rows.GetField(row, 1).GetText(std::locale::classic())));
    }
    std::vector<std::string> wanted;
    for (const std::string& column : key.columns)
        wanted.push_back(Upper(column));
    std::sort(columns.begin(), columns.end());
    std::sort(wanted.begin(), wanted.end());
    return !columns.empty() && columns == wanted;
}

bool HeldByAnother(const VIBException& error)
{
    return error.HasCode(isc_update_conflict) || error.HasCode(isc_lock_timeout) || error.HasCode(isc_lock_conflict) ||
           error.HasCode(isc_deadlock);
}

// Every write of a way's rows, its periods' too, records the way in its row of SRV_WAY_CHANGE (the tables' triggers),
// which holds that row until the write commits: the lock takes that row, so that it holds nothing more. The way's own
// row, which every row under the way refers to, only while the way has no such row that other programs see.
// The way's rows there, and those of them of another transaction's version.
const char WayChanges[] = "select count(*), count(nullif(rdb$record_version, current_transaction)) from "
                          "srv_way_change where adm_way_id = ?";
const char LockWayChanges[] = "select id from srv_way_change where adm_way_id = ? with lock";
const char LockWay[] = "select id from adm_way where id = ? with lock";

// The rows of the statement of the way; its statement cached, for a transaction that makes many periods.
std::size_t Query(VIBDatabase& database, VIBTransaction& transaction, const char* sql, std::int64_t wayId, bool cached,
                  VIBDataHandlerParameter& rows)
{
    if (cached)
        database.QueryCachedWithParams(transaction, sql, {MakeInt64Param(wayId)}, rows);
    else
        database.QueryWithParams(transaction, sql, {MakeInt64Param(wayId)}, rows);
    return rows.GetRowCount();
}

// The rows that the statement of the way locked.
std::size_t Lock(VIBDatabase& database, VIBTransaction& transaction, const char* sql, std::int64_t wayId, bool cached)
{
    VIBDataHandlerParameter rows;
    return Query(database, transaction, sql, wayId, cached, rows);
}

// The count that the statement of the way gives.
std::int64_t Count(VIBDatabase& database, VIBTransaction& transaction, const char* sql, std::int64_t wayId, bool cached)
{
    VIBDataHandlerParameter rows;
    Query(database, transaction, sql, wayId, cached, rows);
    return rows.GetField(0, 0).GetInt();
}

// Whether the way has a row of SRV_WAY_CHANGE that another program's transaction begun now sees.
bool WayChangeCommitted(VIBDatabase& database, std::int64_t wayId)
{
    VIBTransaction now;
    database.StartReadOnlyTransaction(now);
    VIBTransactionGuard guard(database, now);
    const bool committed =
        Count(database, now, "select count(*) from srv_way_change where adm_way_id = ?", wayId, false) > 0;
    guard.CommitOrRollback();
    return committed;
}

// Locks the way so in the transaction. A row of SRV_WAY_CHANGE of another transaction's version that it sees is
// committed; one of its own version it wrote, and holds already, or made, which no other program sees yet.
void LockWayRows(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId, bool cached)
{
    VIBDataHandlerParameter changes;
    Query(database, transaction, WayChanges, wayId, cached, changes);
    if (changes.GetField(0, 1).GetInt() > 0)
        Lock(database, transaction, LockWayChanges, wayId, cached);
    else if (changes.GetField(0, 0).GetInt() == 0 || !WayChangeCommitted(database, wayId))
        Lock(database, transaction, LockWay, wayId, cached);
}

// The ids of the way's periods in the table as the transaction sees them.
std::vector<std::int64_t> PeriodIds(VIBDatabase& database, VIBTransaction& transaction, const std::string& table,
                                    std::int64_t wayId)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, ("select id from " + table + " where adm_way_id = ?").c_str(),
                             {MakeInt64Param(wayId)}, rows);
    std::vector<std::int64_t> ids;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ids.push_back(rows.GetField(row, 0).GetInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Whether another program committed a period of the way in the table that the transaction cannot see.
bool PeriodCommittedMeanwhile(VIBDatabase& database, VIBTransaction& transaction, const std::string& table,
                              std::int64_t wayId)
{
    const std::vector<std::int64_t> seen = PeriodIds(database, transaction, table, wayId);
    VIBTransaction now;
    database.StartReadOnlyTransaction(now);
    VIBTransactionGuard guard(database, now);
    const std::vector<std::int64_t> committed = PeriodIds(database, now, table, wayId);
    guard.CommitOrRollback();
    return !std::includes(seen.begin(), seen.end(), committed.begin(), committed.end());
}

// Whether another program's transaction holds the way's row now; the transaction that asks locks it for a moment.
bool HeldNow(VIBDatabase& database, std::int64_t wayId)
{
    VIBTransaction now;
    database.StartTransactionWaitingAtMost(now, 1);
    VIBTransactionGuard guard(database, now);
    try
    {
        LockWayRows(database, now, wayId, false);
    }
    catch (const VIBException& error)
    {
        if (!HeldByAnother(error))
            throw;
        return true;
    }
    return false;
}
} // namespace

bool InsertUnlessMadeMeanwhile(VIBDatabase& database, VIBTransaction& transaction, const VGuardedKey& key,
                               const std::function<void()>& insert, const std::wstring& what)
{
    try
    {
        insert();
        return true;
    }
    catch (const VIBException& error)
    {
        // -803: a duplicate of a unique key, which the engine names; -913: a lock or update conflict, which a wait
        // on a key's row past its bound gives, the key named or not. A key named must be the one guarded; a conflict
        // in a trigger of the table (a row that the trigger writes, which another program changed) is no key's.
        if (error.GetSqlCode() != -803 && error.GetSqlCode() != -913)
            throw;
        const std::wstring& refusing = error.GetRefusingKey();
        if (refusing.empty() ? error.GetSqlCode() == -803 || error.HasCode(isc_stack_trace)
                             : !IsTheKey(database, transaction, refusing, key))
            throw;
        VLogStream(LogLevelWarn) << what << L" создан другой программой во время импорта: " << error.GetFullText();
    }
    return false;
}

bool LockWayForItsPeriods(VIBDatabase& database, VIBTransaction& transaction, const std::string& periodTable,
                          std::int64_t wayId, const std::wstring& what)
{
    try
    {
        LockWayRows(database, transaction, wayId, true);
        return true;
    }
    catch (const VIBException& error)
    {
        if (!HeldByAnother(error))
            throw;
        // The row that another program changed after this transaction began (the way's name or dates, or its period
        // of another table) is no period of this table: the table's key guards the insert then.
        if (PeriodCommittedMeanwhile(database, transaction, periodTable, wayId))
            VLogStream(LogLevelWarn) << what << L" создан другой программой во время импорта: " << error.GetFullText();
        else if (HeldNow(database, wayId))
            VLogStream(LogLevelWarn) << what << L": путь занят импортом другой программы: " << error.GetFullText();
        else
        {
            VLogStream(LogLevelInfo) << what
                                     << L": строка пути изменена другой программой во время импорта, период "
                                        L"создаётся без её блокировки";
            return true;
        }
    }
    return false;
}
