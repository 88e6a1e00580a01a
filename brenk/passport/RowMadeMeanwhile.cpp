#include "brenk/passport/RowMadeMeanwhile.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/VImportHold.h"
#include "brenk/passport/WayChangeRows.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <locale>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace
{
using way_change::HeldByAnother;
using way_change::LockWayRows;
using way_change::LockWayRowsBut;
using way_change::Query;
using way_change::RowsHeldBy;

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

// The ids of the way's periods of the kind as the transaction sees them; the statement cached for a transaction that
// makes many periods.
std::vector<std::int64_t> PeriodIds(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                                    std::int64_t wayId, bool cached)
{
    if (periods.table.empty())
        return {};
    std::string sql = "select id from " + periods.table + " where adm_way_id = ?";
    std::vector<VIBField> params{MakeInt64Param(wayId)};
    if (periods.trainType)
    {
        sql += " and enu_type_train_id = ?";
        params.push_back(MakeInt32Param(*periods.trainType));
    }
    VIBDataHandlerParameter rows;
    Query(database, transaction, sql.c_str(), params, cached, rows);
    std::vector<std::int64_t> ids;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ids.push_back(rows.GetField(row, 0).GetInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// What a transaction begun now finds of a way's rows of changes and periods of the kind against what the transaction
// sees of them, of which it saw the rows seen.
struct VWrittenMeanwhile
{
    // Another program that took no lock committed rows of the way after the transaction began.
    bool written = false;
    // And with them a period of the kind that the transaction cannot see. Periods that the transaction removed itself
    // are no other program's while no other program wrote the way meanwhile.
    bool period = false;
};

// For a way that the transaction does not see, which the statement of the take (way_change::TakeWays) leaves out.
VWrittenMeanwhile FirstRowsMadeMeanwhile(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                                         std::int64_t wayId, std::vector<std::int64_t> seen)
{
    std::sort(seen.begin(), seen.end());
    const std::vector<std::int64_t> seenPeriods = PeriodIds(database, transaction, periods, wayId, true);
    VIBTransaction now;
    database.StartReadOnlyTransaction(now);
    VIBTransactionGuard guard(database, now);
    VIBDataHandlerParameter changes;
    Query(database, now, "select id from srv_way_change where adm_way_id = ?", {MakeInt64Param(wayId)}, false, changes);
    VWrittenMeanwhile found;
    for (std::size_t row = 0; row < changes.GetRowCount(); ++row)
        found.written =
            found.written || !std::binary_search(seen.begin(), seen.end(), changes.GetField(row, 0).GetInt());
    const std::vector<std::int64_t> committed =
        found.written ? PeriodIds(database, now, periods, wayId, false) : seenPeriods;
    guard.CommitOrRollback();
    found.period = !std::includes(seenPeriods.begin(), seenPeriods.end(), committed.begin(), committed.end());
    return found;
}

// What a transaction begun now finds of the way.
enum class VWayNow
{
    // Nothing holds it, and it sees no period of the kind that the asking transaction cannot see.
    Free,
    // Another program holds the way still, or wrote it once this look began.
    Held,
    // Nothing holds it, and another program committed a period of the kind that the asking transaction cannot see.
    MadeMeanwhile,
    // Another program deleted the way and committed: no transaction begun again brings it back.
    Deleted,
};

// Whether another program deleted the way and committed: a transaction begun now (now) finds no row of it, which the
// asking transaction did not write itself (its new way, unsaved, that no other program sees).
bool DeletedByAnother(VIBDatabase& database, VIBTransaction& transaction, VIBTransaction& now, std::int64_t wayId)
{
    VIBDataHandlerParameter rows;
    Query(database, now, "select count(*) from adm_way where id = ?", {MakeInt64Param(wayId)}, false, rows);
    if (rows.GetField(0, 0).GetInt() != 0)
        return false;
    VIBDataHandlerParameter own;
    Query(database, transaction,
          "select count(*) from adm_way where id = ? and rdb$record_version = current_transaction",
          {MakeInt64Param(wayId)}, true, own);
    return own.GetField(0, 0).GetInt() == 0;
}

// The way as a transaction begun now finds it: it locks the way for a moment (undoing what it made) and then reads the
// periods in the same view, so that a period whose program committed before the look is read, and one that a program
// still makes or committed during it holds the lock off: none slips between the two. A way held past the moment is
// held, whatever periods the look reads; a way that the look no longer finds, deleted.
VWayNow LookNow(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods, std::int64_t wayId)
{
    const std::vector<std::int64_t> seen = PeriodIds(database, transaction, periods, wayId, true);
    const std::vector<std::int64_t> asked = RowsHeldBy(database, transaction, wayId);
    VIBTransaction now;
    database.StartTransactionWaitingAtMost(now, kMomentWaitSeconds);
    VIBTransactionGuard guard(database, now);
    try
    {
        LockWayRowsBut(database, now, wayId, asked);
    }
    catch (const VIBException& error)
    {
        if (!HeldByAnother(error))
            throw;
        // Held still: the reason, whatever the periods read say, which a look without the lock cannot tell apart
        // from the periods that the asking transaction removed itself and the look still sees.
        return VWayNow::Held;
    }
    if (DeletedByAnother(database, transaction, now, wayId))
        return VWayNow::Deleted;
    const std::vector<std::int64_t> committed = PeriodIds(database, now, periods, wayId, false);
    if (!std::includes(seen.begin(), seen.end(), committed.begin(), committed.end()))
        return VWayNow::MadeMeanwhile;
    return VWayNow::Free;
}

// Tells why the way was not locked: to the program log with the engine's text, to the caller in words for the user.
bool Refuse(const std::wstring& what, const std::wstring& why, const std::wstring& details, std::wstring* refusal)
{
    VLogStream(LogLevelWarn) << what << why << (details.empty() ? L"" : L": " + details);
    if (refusal != nullptr)
        *refusal = what + why;
    return false;
}

// The transaction's own note of a way that another program held when it looked, which goes with the transaction: the
// server keeps it beside the transaction's locks, so that no later period of the way waits again meanwhile. The note
// holds the number of the transaction that made it: a commit that retains the transaction after its writes keeps its
// notes but gives it a new number, and the work that goes on after the commit looks at the way again.
std::wstring HeldNoteOf(std::int64_t wayId)
{
    return L"WAY_HELD_" + std::to_wstring(wayId);
}

// Counted before the note is made, so that a reader that asked of the way before the count changed asks again.
std::atomic<std::uint64_t> heldNotesMade{0};
// The begins (VIBTransaction::begun) of the transactions that noted a way held: a transaction not among them noted
// none, and its rows ask nothing of the server to know it.
std::mutex notingMutex;
std::unordered_set<std::uint64_t> notingBegins;

bool NotedHeld(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId)
{
    VIBDataHandlerParameter note;
    database.QueryCachedWithParams(transaction,
                                   "select count(*) from rdb$database where rdb$get_context('USER_TRANSACTION', ?) = "
                                   "cast(current_transaction as varchar(20))",
                                   {MakeTextParam(HeldNoteOf(wayId))}, note);
    return note.GetRowCount() == 1 && note.GetField(0, 0).GetInt() > 0;
}

void NoteHeld(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId)
{
    {
        const std::lock_guard lock(notingMutex);
        notingBegins.insert(transaction.begun);
    }
    heldNotesMade.fetch_add(1);
    VIBDataHandlerParameter set;
    try
    {
        database.QueryCachedWithParams(transaction,
                                       "select rdb$set_context('USER_TRANSACTION', ?, current_transaction) from "
                                       "rdb$database",
                                       {MakeTextParam(HeldNoteOf(wayId))}, set);
    }
    catch (const VIBException& error)
    {
        // The server keeps a thousand notes of a transaction: a way past them is looked at again, a moment each time.
        if (database.IsLost())
            throw;
        VLogStream(LogLevelDebug) << L"Отметка занятого пути " << wayId << L": " << error.GetFullText();
    }
}

const wchar_t MadeMeanwhile[] = L" создан другой программой во время этой работы";
const wchar_t Deleted[] = L": путь удалён другой программой во время этой работы";
const wchar_t Busy[] = L": путь занят другой программой (импорт или правка паспорта пути), повторите позже";

// The way as a look of a moment finds it after its take was refused (details: the engine's words, where it refused),
// or met the way's own row that another program made after the transaction began (ownRowMeanwhile); changedMeanwhile,
// when given, is set where the way's rows that another program committed after the transaction began refused it (not
// where it deleted the way, which no transaction begun again takes), the refusal then told to the program log only as
// a detail: the caller, which may take the way again, tells it.
bool TakeAfterARefusal(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                       std::int64_t wayId, const std::wstring& what, std::wstring* refusal, const std::wstring& details,
                       bool ownRowMeanwhile, bool* changedMeanwhile)
{
    switch (LookNow(database, transaction, periods, wayId))
    {
    case VWayNow::MadeMeanwhile:
        return Refuse(what, MadeMeanwhile, details, refusal);
    case VWayNow::Held:
        return Refuse(what, Busy, details, refusal);
    case VWayNow::Deleted:
        return Refuse(what, Deleted, details, refusal);
    case VWayNow::Free:
        break;
    }
    // The way's own row that another program made after this transaction began, which it cannot see: nothing of
    // the kind was made meanwhile, and this transaction writes the way's rows still; the table's key guards the
    // insert. The way's rows that another program wrote after this transaction began cannot be locked in it, nor
    // written (their triggers write the way's row of changes).
    if (ownRowMeanwhile)
    {
        VLogStream(LogLevelInfo) << what
                                 << L": путь отмечен другой программой во время этой работы, период создаётся без "
                                    L"его блокировки";
        return true;
    }
    const std::wstring changed = L": данные пути изменены другой программой во время этой работы; повторите, когда "
                                 L"начатая работа будет сохранена или отменена";
    if (changedMeanwhile == nullptr)
        return Refuse(what, changed, details, refusal);
    *changedMeanwhile = true;
    VLogStream(LogLevelDebug) << what << changed << (details.empty() ? L"" : L": " + details);
    if (refusal != nullptr)
        *refusal = what + changed;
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

namespace
{
// LockWayForItsPeriods, its take waiting a few seconds (bounded) or as the transaction waits; changedMeanwhile as
// TakeAfterARefusal sets it.
bool LockWay(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods, std::int64_t wayId,
             const std::wstring& what, std::wstring* refusal, bool bounded, bool* changedMeanwhile = nullptr)
{
    try
    {
        // A way that this transaction saw without its own row may have got its first rows meanwhile from a program
        // that took no lock: the period of the kind that such a program committed is told as made meanwhile. The
        // statement that takes many ways at once takes the one.
        const auto taken =
            way_change::TakeWays(database, transaction, periods.table, periods.trainType, {wayId}, {}, bounded);
        if (!taken.empty())
            switch (taken.front().take)
            {
            case way_change::VWayTake::Taken:
                return true;
            case way_change::VWayTake::MadeMeanwhile:
                return Refuse(what, MadeMeanwhile, L"", refusal);
            case way_change::VWayTake::OwnRowMeanwhile:
                return TakeAfterARefusal(database, transaction, periods, wayId, what, refusal, L"", true,
                                         changedMeanwhile);
            }
        // A way that the transaction does not see: as the statement takes a way, but that it gets its own row only
        // where no other program wrote it meanwhile, so that every later take of it looks again.
        const std::vector<std::int64_t> seen = LockWayRows(database, transaction, wayId, true);
        if (std::find(seen.begin(), seen.end(), -wayId) != seen.end())
            return true;
        const VWrittenMeanwhile found = FirstRowsMadeMeanwhile(database, transaction, periods, wayId, seen);
        if (found.period)
            return Refuse(what, MadeMeanwhile, L"", refusal);
        if (!found.written)
            way_change::MakeOwnRow(database, transaction, wayId, true);
        return true;
    }
    catch (const VIBException& error)
    {
        if (!HeldByAnother(error))
            throw;
        // A take that waited its moment for the way is told by the look: held, or taken again, as the transaction
        // waits, where nothing holds it (the statement's own work took the moment).
        if (error.HasCode(isc_cancelled))
            return LookNow(database, transaction, periods, wayId) == VWayNow::Held
                       ? Refuse(what, Busy, error.GetFullText(), refusal)
                       : LockWay(database, transaction, periods, wayId, what, refusal, false, changedMeanwhile);
        return TakeAfterARefusal(database, transaction, periods, wayId, what, refusal, error.GetFullText(),
                                 error.HasCode(isc_unique_key_violation) || error.HasCode(isc_no_dup),
                                 changedMeanwhile);
    }
}
} // namespace

bool LockWayForItsPeriods(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                          std::int64_t wayId, const std::wstring& what, std::wstring* refusal)
{
    return LockWay(database, transaction, periods, wayId, what, refusal, true);
}

bool WayHeldByAnother(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId, const std::wstring& what,
                      std::wstring* refusal)
{
    const std::vector<std::int64_t> asked = RowsHeldBy(database, transaction, wayId);
    if (std::find(asked.begin(), asked.end(), -wayId) != asked.end())
        return false;
    // A look that reads what others committed: a way that another program commits during the moment is not held.
    VIBTransaction now;
    way_change::StartLookOfAMoment(database, now);
    VIBTransactionGuard guard(database, now);
    try
    {
        LockWayRowsBut(database, now, wayId, asked);
    }
    catch (const VIBException& error)
    {
        if (!HeldByAnother(error))
            throw;
        return !Refuse(what, Busy, error.GetFullText(), refusal);
    }
    return false;
}

bool WayNotedHeld(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId)
{
    return NotedAnyWayHeld(transaction) && NotedHeld(database, transaction, wayId);
}

void NoteWayHeld(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId)
{
    NoteHeld(database, transaction, wayId);
}

bool NotedAnyWayHeld(const VIBTransaction& transaction)
{
    const std::lock_guard lock(notingMutex);
    return notingBegins.contains(transaction.begun);
}

std::uint64_t HeldNotesMade()
{
    return heldNotesMade.load();
}

bool TakeWayForImport(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                      std::int64_t wayId, const std::wstring& what, std::wstring* refusal, const VWaysLooked* looked,
                      bool* changedMeanwhile)
{
    // A way that another import keeps until its end is refused whole, before any of its rows is looked at.
    if (!KeepForTheImport(database, wayId))
    {
        NoteHeld(database, transaction, wayId);
        return Refuse(what, Busy, L"путь сохраняет другой импорт до своего конца", refusal);
    }
    if (looked != nullptr && looked->ways.contains(wayId))
        switch (looked->ways.at(wayId))
        {
        case VWayLooked::Own:
        case VWayLooked::Free:
            return LockWay(database, transaction, periods, wayId, what, refusal, true, changedMeanwhile);
        case VWayLooked::Taken:
            return true;
        case VWayLooked::Held:
            NoteHeld(database, transaction, wayId);
            return Refuse(what, Busy, L"занят при обращении к путям шага", refusal);
        case VWayLooked::NotedHeld:
            return Refuse(what, Busy, L"занят при первом обращении к пути в этой работе", refusal);
        }
    if (WayNotedHeld(database, transaction, wayId))
        return Refuse(what, Busy, L"занят при первом обращении к пути в этой работе", refusal);
    if (WayHeldByAnother(database, transaction, wayId, what, refusal))
    {
        NoteHeld(database, transaction, wayId);
        return false;
    }
    return LockWay(database, transaction, periods, wayId, what, refusal, true, changedMeanwhile);
}
