#include "brenk/pages/DeleteLook.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <cstdint>

namespace
{
// Whether the look met a row that another transaction holds.
bool MetAHeldRow(const VIBException& error)
{
    return error.HasCode(isc_update_conflict) || error.HasCode(isc_lock_timeout) || error.HasCode(isc_lock_conflict) ||
           error.HasCode(isc_deadlock);
}

// Whether the transaction has waited for a row that another transaction held, as the engine counts it for it: a
// look whose delete a key refused after such a wait (a row that refers to it, written and not committed yet) met a
// held row too.
bool Waited(VIBDatabase& database, VIBTransaction& transaction)
{
    VIBDataHandlerParameter count;
    database.ExecuteQuery(transaction,
                          "select coalesce(sum(s.mon$record_waits), 0) from mon$transactions t join mon$record_stats s "
                          "on s.mon$stat_id = t.mon$stat_id where t.mon$transaction_id = current_transaction",
                          count);
    return count.GetRowCount() == 1 && count.GetField(0, 0).GetInt() > 0;
}

// The engine's number of the transaction.
std::int64_t NumberOf(VIBDatabase& database, VIBTransaction& transaction)
{
    VIBDataHandlerParameter id;
    database.ExecuteQuery(transaction, "select current_transaction from rdb$database", id);
    return id.GetField(0, 0).GetInt();
}

// Whether the transaction has changed rows itself (its unsaved work), as the engine counts them for it: read by
// the look, whose view of the engine's counts is its own and new (a transaction keeps the view it first took).
bool HasWritten(VIBDatabase& database, VIBTransaction& transaction, VIBTransaction& look)
{
    VIBDataHandlerParameter count;
    database.QueryWithParams(look,
                             "select coalesce(sum(s.mon$record_inserts + s.mon$record_updates + "
                             "s.mon$record_deletes), 0) from mon$transactions t join mon$record_stats s on "
                             "s.mon$stat_id = t.mon$stat_id where t.mon$transaction_id = ?",
                             {MakeInt64Param(NumberOf(database, transaction))}, count);
    return count.GetRowCount() == 1 && count.GetField(0, 0).GetInt() > 0;
}

// Whether the row that the look met is the transaction's own: one that an earlier row of the same write changed (a
// cascade of its delete), which the engine names as the holder.
bool HeldByItself(VIBDatabase& database, VIBTransaction& transaction, const VIBException& error)
{
    const std::optional<ISC_STATUS> holder = error.GetConcurrentTransaction();
    return holder && *holder == NumberOf(database, transaction);
}
} // namespace

void LookBeforeDeleteForPage(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& grid,
                             const std::string& sql, const std::vector<VIBField>& params,
                             std::optional<bool>& writtenBefore)
{
    VIBTransaction look;
    database.StartTransactionWaitingAtMost(look, kMomentWaitSeconds);
    VIBTransactionGuard guard(database, look);
    try
    {
        database.ExecuteSqlWithParams(look, sql.c_str(), params);
    }
    catch (const VIBException& error)
    {
        const bool held = MetAHeldRow(error) || (error.HasCode(isc_foreign_key) && Waited(database, look));
        if (!writtenBefore)
            writtenBefore = HasWritten(database, transaction, look);
        if (!held || *writtenBefore || HeldByItself(database, transaction, error))
            return;
        VLogStream(LogLevelWarn) << L"Удаление строки таблицы «" << grid << L"»: " << error.GetFullText();
        throw VSimpleException(L"Строка таблицы «" + grid +
                                   L"» не удалена: данные, которые на неё ссылаются, заняты другой программой "
                                   L"(импорт или правка паспорта пути), повторите позже; изменения, сделанные раньше, "
                                   L"остаются несохранёнными.",
                               L"");
    }
    // The first row of a write of many: what the transaction wrote before it, not the rows that the write deletes.
    if (!writtenBefore)
        writtenBefore = HasWritten(database, transaction, look);
}
