#include "brenk/passport/VImportHold.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/ImportHoldTable.h"
#include "brenk/passport/WayChangeRows.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

#include <map>
#include <mutex>

namespace
{
// The holds by their connections: an import's worker takes its ways over its own connection alone.
std::mutex holdsMutex;
std::map<const VIBDatabase*, VImportHold*> holds;

VImportHold* HoldOver(const VIBDatabase& database)
{
    const std::lock_guard lock(holdsMutex);
    const auto found = holds.find(&database);
    return found == holds.end() ? nullptr : found->second;
}
} // namespace

VImportHold::VImportHold(VIBDatabase& database) : database(database), stored(ImportHoldTableStored(database))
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
        if (const auto found = holds.find(&database); found != holds.end() && found->second == this)
            holds.erase(found);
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
    return (hold == nullptr || !hold->Kept(wayId)) && ImportHoldTableStored(database);
}

bool KeepsForTheLooks(VIBDatabase& database)
{
    return HoldOver(database) == nullptr && ImportHoldTableStored(database);
}
