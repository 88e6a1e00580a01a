#include "brenk/passport/VImportHold.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/WayChangeRows.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace
{
// The holds by their connections: an import's worker takes its ways over its own connection alone.
std::mutex holdsMutex;
std::map<const VIBDatabase*, VImportHold*> holds;
// Whether the database has the table of holds, asked once a connection and database: a connection object may be
// attached again to another database.
std::map<std::tuple<const VIBDatabase*, std::string, std::string>, bool> tableStored;

VImportHold* HoldOver(const VIBDatabase& database)
{
    const std::lock_guard lock(holdsMutex);
    const auto found = holds.find(&database);
    return found == holds.end() ? nullptr : found->second;
}

bool HoldTableStored(VIBDatabase& database)
{
    const auto key = std::tuple{&database, database.GetServer(), database.GetPath()};
    {
        const std::lock_guard lock(holdsMutex);
        if (const auto found = tableStored.find(key); found != tableStored.end())
            return found->second;
    }
    VIBTransaction reading;
    database.StartReadOnlyTransaction(reading);
    VIBTransactionGuard guard(database, reading);
    VIBDataHandlerParameter rows;
    database.QueryWithParams(reading, "select count(*) from rdb$relations where rdb$relation_name = 'SRV_WAY_HOLD'", {},
                             rows);
    guard.CommitOrRollback();
    const bool stored = rows.GetField(0, 0).GetInt() != 0;
    const std::lock_guard lock(holdsMutex);
    tableStored[key] = stored;
    return stored;
}
} // namespace

VImportHold::VImportHold(VIBDatabase& database) : database(database), stored(HoldTableStored(database))
{
    // Reads what others committed, and waits a moment for a way that another import keeps.
    if (stored)
        database.StartReadCommittedTransaction(hold, kMomentWaitSeconds);
    const std::lock_guard lock(holdsMutex);
    holds[&database] = this;
}

VImportHold::~VImportHold()
{
    {
        const std::lock_guard lock(holdsMutex);
        holds.erase(&database);
    }
    // A lost or closed connection has let the hold go already, with the server's end of the transaction.
    if (!stored || database.IsLost() || !database.IsConnected())
        return;
    try
    {
        database.Rollback(hold);
    }
    catch (const VException& error)
    {
        VLogStream(LogLevelWarn) << L"Пути импорта не отпущены: " << error.GetFullText();
    }
}

bool VImportHold::Keep(std::int64_t wayId)
{
    if (!stored || kept.contains(wayId))
        return true;
    if (refused.contains(wayId))
        return false;
    ++requests;
    try
    {
        database.ExecuteCachedWithParams(hold, HoldRowOfTheLook, {MakeInt64Param(wayId)});
    }
    catch (const VIBException& error)
    {
        if (!way_change::HeldByAnother(error))
            throw;
        VLogStream(LogLevelDebug) << L"Путь " << wayId << L" сохраняет другой импорт: " << error.GetFullText();
        refused.insert(wayId);
        return false;
    }
    kept.insert(wayId);
    return true;
}

bool KeepForTheImport(VIBDatabase& database, std::int64_t wayId)
{
    VImportHold* hold = HoldOver(database);
    return hold == nullptr || hold->Keep(wayId);
}

bool KeepsForTheLook(VIBDatabase& database, std::int64_t wayId)
{
    const VImportHold* hold = HoldOver(database);
    return (hold == nullptr || !hold->Kept(wayId)) && HoldTableStored(database);
}

bool KeepsForTheLooks(VIBDatabase& database)
{
    return HoldOver(database) == nullptr && HoldTableStored(database);
}
