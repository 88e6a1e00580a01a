/*
 * Creates the table SRV_WAY_HOLD in a database whose catalogue lacks it, and remembers for the
 * rest of the program run which databases hold it. The bring-up asks the catalogue each time and
 * creates the table in a transaction of its own. Every answer goes into one map under a mutex,
 * from which the later question is served without a statement.
 */
#include "brenk/passport/ImportHoldTable.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <map>
#include <mutex>
#include <string>

namespace
{
// How long the bring-up waits for what another program holds before it leaves the table for the next import.
constexpr unsigned char TableLockWaitSeconds = 5;

// Starts at "from" so that it can follow different select lists. The one row of rdb$database comes
// through only while the table is missing, so a count over it gives 1 for missing and 0 for
// present.
const char Missing[] = "from rdb$database where not exists (select 1 from rdb$relations where rdb$relation_name = "
                       "'SRV_WAY_HOLD')";

// Whether each database (its server and path) holds the table, as the program last found it: a connection object may
// be attached again to another database.
std::mutex storedMutex;
std::map<std::string, bool> stored;

std::string KeyOf(const VIBDatabase& database)
{
    // The line break keeps the two parts apart: "a" with "bc" and "ab" with "c" give different
    // keys.
    return database.GetServer() + '\n' + database.GetPath();
}

void NoteStored(const VIBDatabase& database, bool holds)
{
    const std::lock_guard lock(storedMutex);
    stored[KeyOf(database)] = holds;
}

bool AskStored(VIBDatabase& database)
{
    VIBTransaction reading;
    database.StartReadOnlyTransaction(reading);
    VIBTransactionGuard guard(database, reading);
    VIBDataHandlerParameter rows;
    const std::string count = std::string("select count(*) ") + Missing;
    database.QueryWithParams(reading, count.c_str(), {}, rows);
    guard.CommitOrRollback();
    const bool holds = rows.GetField(0, 0).GetInt() == 0;
    NoteStored(database, holds);
    return holds;
}
} // namespace

VStructureLook ImportHoldTableLook()
{
    return {Missing, {}};
}

std::wstring BringUpImportHoldTable(VIBDatabase& database)
{
    if (AskStored(database))
        return {};
    try
    {
        VIBTransaction transaction;
        database.StartTransactionWaitingAtMost(transaction, TableLockWaitSeconds);
        VIBTransactionGuard scope(database, transaction);
        database.ExecuteImmediate(transaction, "create table srv_way_hold (adm_way_id bigint not null primary key)");
        scope.Commit();
    }
    catch (...)
    {
        // The text is taken first, while the failure of the creation is still the error at hand;
        // the question below makes requests of its own.
        const std::wstring why = CurrentErrorText(VErrorText::FullText);
        if (AskStored(database))
        {
            VLogStream(LogLevelInfo) << L"Таблица путей, сохраняемых импортом, создана другой программой во время "
                                        L"этого импорта ("
                                     << why << L")";
            return {};
        }
        // The question above has noted the table as missing, so ImportHoldTableStored answers
        // false until a later bring-up finds or makes it.
        const std::wstring line = L"Таблица путей, сохраняемых импортом, не создана: " + why +
                                  L". Импорт не сохраняет начатые пути до своего конца; создание будет повторено при "
                                  L"следующем импорте";
        VLogStream(LogLevelWarn) << line;
        return line;
    }
    // Noted only after the commit, so that a creation that failed never counts as stored.
    NoteStored(database, true);
    const std::wstring line = L"Структура БД обновлена: создана таблица путей, сохраняемых импортом до своего конца";
    VLogStream(LogLevelInfo) << line;
    return line;
}

bool ImportHoldTableStored(VIBDatabase& database)
{
    {
        // The lock ends with this block: AskStored takes the same mutex through NoteStored, and
        // std::mutex must not be locked twice by one thread.
        const std::lock_guard lock(storedMutex);
        if (const auto found = stored.find(KeyOf(database)); found != stored.end())
            return found->second;
    }
    return AskStored(database);
}
