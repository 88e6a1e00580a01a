#include "brenk/passport/VImportHold.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/ImportHoldTable.h"
#include "brenk/passport/WayChangeRows.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// The holds by their connections: an import's worker takes its ways over its own connection alone.
std::mutex holdsMutex;
std::map<const VIBDatabase*, VImportHold*> holds;

// The insert of the hold rows of a group of ways (way_change::WaysAtOnce parameters, 0 for none, then whether the
// group ends at its first refusal) in one request, in the order given: a row refused (another import holds the way
// past the moment) is undone alone and told by its way and the server's code, while the rows before it stay made.
// None is made and undone again: a way held for a moment only by a group that another one's row refused would refuse
// it to a third import. A group that ends at its first refusal tries none of the ways after it.
const std::string& KeepGroupText()
{
    static const std::string text = []
    {
        std::string declared;
        std::string body;
        for (std::size_t i = 0; i < way_change::WaysAtOnce; ++i)
        {
            const std::string way = "w" + std::to_string(i);
            declared += way + " bigint = ?, ";
            body += " if (:" + way + " > 0) then begin way = :" + way +
                    "; insert into srv_way_hold (adm_way_id) values (:way); when any do begin code = gdscode; "
                    "suspend; if (:once = 1) then exit; end end";
        }
        return "execute block (" + declared + "once smallint = ?) returns (way bigint, code integer) as begin" + body +
               " end";
    }();
    return text;
}

// The server's codes of a hold row that another import holds, as way_change::HeldByAnother tells them.
bool HeldCode(std::int64_t code)
{
    for (const ISC_STATUS held : {isc_update_conflict, isc_lock_timeout, isc_lock_conflict, isc_deadlock,
                                  isc_unique_key_violation, isc_no_dup, isc_cancelled})
        if (code == held)
            return true;
    return false;
}

VImportHold* HoldOver(const VIBDatabase& database)
{
    const std::lock_guard lock(holdsMutex);
    const auto found = holds.find(&database);
    return found == holds.end() ? nullptr : found->second;
}
} // namespace

VImportHold::VImportHold(VIBDatabase& database) : database(database), stored(ImportHoldTableStored(database))
{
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
    if (database.IsLost() || !database.IsConnected())
        return;
    for (VIBTransaction* rows : {&quick, &hold})
        try
        {
            if (rows->handle != 0)
                database.Rollback(*rows);
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelWarn) << L"Пути импорта не отпущены: " << error.GetFullText();
        }
}

bool VImportHold::Keep(std::int64_t wayId)
{
    return !Keep(std::vector<std::int64_t>{wayId}).contains(wayId);
}

std::set<std::int64_t> VImportHold::Keep(const std::vector<std::int64_t>& wayIds)
{
    std::set<std::int64_t> notKept;
    if (!stored)
        return notKept;
    // In the order of their ids, as every import takes ways, so that two holds never wait for each other in a circle
    // but where one began a way that the other holds the next of.
    std::set<std::int64_t> toKeep;
    for (const std::int64_t wayId : wayIds)
        if (refused.contains(wayId))
            notKept.insert(wayId);
        else if (!kept.contains(wayId))
            toKeep.insert(wayId);
    std::vector<std::int64_t> pending(toKeep.begin(), toKeep.end());
    for (std::size_t next = 0; next < pending.size();)
    {
        std::vector<std::int64_t> group(pending.begin() + static_cast<std::ptrdiff_t>(next),
                                        pending.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                              pending.size(), next + way_change::WaysAtOnce)));
        if (group.size() > 1)
            next += KeepGroup(group, notKept);
        else
        {
            KeepOne(group.front(), notKept);
            ++next;
        }
    }
    return notKept;
}

VIBTransaction& VImportHold::Rows()
{
    // Begun at the first way kept: an import that keeps none costs nothing. Reads what others committed, and waits a
    // moment for a way that another import keeps, until the first way refused after its moment: the rest of the run
    // waits for nothing, so that an import that meets many held ways is told within a moment, not a moment a way.
    VIBTransaction& rows = waited ? quick : hold;
    if (rows.handle == 0)
        database.StartReadCommittedTransaction(rows, waited ? 0 : kMomentWaitSeconds);
    return rows;
}

std::size_t VImportHold::KeepGroup(const std::vector<std::int64_t>& group, std::set<std::int64_t>& notKept)
{
    std::vector<VIBField> params;
    for (std::size_t i = 0; i < way_change::WaysAtOnce; ++i)
        params.push_back(MakeInt64Param(i < group.size() ? group[i] : 0));
    const bool once = !waited;
    params.push_back(MakeInt32Param(once ? 1 : 0));
    VIBTransaction& into = Rows();
    ++requests;
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(into, KeepGroupText(), params, rows);
    // The ways tried: the group whole, or those up to its first refusal.
    std::size_t tried = group.size();
    if (once && rows.GetRowCount() > 0)
        tried = static_cast<std::size_t>(
                    std::find(group.begin(), group.end(), rows.GetField(0, 0).GetInt()) - group.begin()) +
                1;
    kept.insert(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(tried));
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const std::int64_t wayId = rows.GetField(row, 0).GetInt();
        const std::int64_t code = rows.GetField(row, 1).GetInt();
        kept.erase(wayId);
        // Any other refusal of the row is told as the server tells it, by the row's own insert.
        if (!HeldCode(code))
            database.ExecuteCachedWithParams(into, HoldRowOfTheLook, {MakeInt64Param(wayId)});
        VLogStream(LogLevelDebug) << L"Путь " << wayId << L" сохраняет другой импорт (код " << code << L")";
        Refuse(wayId, notKept);
    }
    return tried;
}

void VImportHold::Refuse(std::int64_t wayId, std::set<std::int64_t>& notKept)
{
    refused.insert(wayId);
    notKept.insert(wayId);
    waited = true;
}

void VImportHold::KeepOne(std::int64_t wayId, std::set<std::int64_t>& notKept)
{
    ++requests;
    try
    {
        database.ExecuteCachedWithParams(Rows(), HoldRowOfTheLook, {MakeInt64Param(wayId)});
    }
    catch (const VIBException& error)
    {
        if (!way_change::HeldByAnother(error))
            throw;
        VLogStream(LogLevelDebug) << L"Путь " << wayId << L" сохраняет другой импорт: " << error.GetFullText();
        Refuse(wayId, notKept);
        return;
    }
    kept.insert(wayId);
}

bool KeepForTheImport(VIBDatabase& database, std::int64_t wayId)
{
    VImportHold* hold = HoldOver(database);
    return hold == nullptr || hold->Keep(wayId);
}

std::set<std::int64_t> KeepForTheImport(VIBDatabase& database, const std::vector<std::int64_t>& wayIds)
{
    VImportHold* hold = HoldOver(database);
    return hold == nullptr ? std::set<std::int64_t>() : hold->Keep(wayIds);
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
