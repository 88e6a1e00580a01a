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
#include <optional>
#include <unordered_map>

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
           error.HasCode(isc_deadlock) || error.HasCode(isc_unique_key_violation) || error.HasCode(isc_no_dup);
}

// Every write of a way's rows, its periods' too, records the way in its rows of SRV_WAY_CHANGE (the tables'
// triggers), which holds those rows until the write commits: the lock takes the rows that the transaction sees, so
// that it holds nothing that users of other tables wait for. A row made by another program that this transaction
// cannot see yet (a way's first one) holds nothing against it: the writers of periods meet besides on the way's own
// row there, of the id minus the way's, which the first of them makes as the triggers make the way's rows (without a
// time of change: it changes nothing) and which every later one locks. The unique id holds two programs' rows of one
// way apart whatever each sees: the second waits for the first and is refused once that commits.
const char LockWayChanges[] = "select id from srv_way_change where adm_way_id = ? with lock";
const char MakeWayChange[] = "insert into srv_way_change (id, adm_way_id) values (?, ?)";

// The rows of the statement of the way; its statement cached, for a transaction that makes many periods.
std::size_t Query(VIBDatabase& database, VIBTransaction& transaction, const char* sql,
                  const std::vector<VIBField>& params, bool cached, VIBDataHandlerParameter& rows)
{
    if (cached)
        database.QueryCachedWithParams(transaction, sql, params, rows);
    else
        database.QueryWithParams(transaction, sql, params, rows);
    return rows.GetRowCount();
}

// Locks the way so in the transaction. When the transaction made the way's own row now, which no other program sees
// yet, the ids of the way's rows that it saw: a row made meanwhile by a program that took no lock is one that this
// transaction cannot see either.
std::optional<std::vector<std::int64_t>> LockWayRows(VIBDatabase& database, VIBTransaction& transaction,
                                                     std::int64_t wayId, bool cached)
{
    VIBDataHandlerParameter locked;
    const std::size_t count = Query(database, transaction, LockWayChanges, {MakeInt64Param(wayId)}, cached, locked);
    std::vector<std::int64_t> seen;
    for (std::size_t row = 0; row < count; ++row)
        seen.push_back(locked.GetField(row, 0).GetInt());
    if (std::find(seen.begin(), seen.end(), -wayId) != seen.end())
        return std::nullopt;
    const std::vector<VIBField> params{MakeInt64Param(-wayId), MakeInt64Param(wayId)};
    if (cached)
        database.ExecuteCachedWithParams(transaction, MakeWayChange, params);
    else
        database.ExecuteSqlWithParams(transaction, MakeWayChange, params);
    return seen;
}

// The ids of the way's rows of SRV_WAY_CHANGE that the transaction holds itself: of its own version, which it wrote
// (its edit of the way, whose trigger writes them, or its own row made) or locked. Its statement is cached: an import
// asks it for every way it makes periods of.
std::vector<std::int64_t> RowsHeldBy(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId)
{
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction,
                             "select id from srv_way_change where adm_way_id = ? and "
                             "rdb$record_version = current_transaction",
                             {MakeInt64Param(wayId)}, rows);
    std::vector<std::int64_t> ids;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ids.push_back(rows.GetField(row, 0).GetInt());
    return ids;
}

// Locks the way in the transaction of a look as LockWayRows does, all but the rows that the asking transaction holds
// itself, which no other program holds and the look would only wait for. A way that the look does not see (the asking
// transaction's new way, unsaved) is no other program's: nothing to lock then.
void LockWayRowsBut(VIBDatabase& database, VIBTransaction& look, std::int64_t wayId,
                    const std::vector<std::int64_t>& asked)
{
    VIBDataHandlerParameter way;
    if (Query(database, look, "select id from adm_way where id = ?", {MakeInt64Param(wayId)}, false, way) == 0)
        return;
    if (asked.empty())
    {
        LockWayRows(database, look, wayId, false);
        return;
    }
    VIBDataHandlerParameter rows;
    Query(database, look, "select id from srv_way_change where adm_way_id = ?", {MakeInt64Param(wayId)}, false, rows);
    bool own = false;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const std::int64_t id = rows.GetField(row, 0).GetInt();
        own = own || id == -wayId;
        if (std::find(asked.begin(), asked.end(), id) != asked.end())
            continue;
        VIBDataHandlerParameter locked;
        Query(database, look, "select id from srv_way_change where id = ? with lock", {MakeInt64Param(id)}, true,
              locked);
    }
    if (!own && std::find(asked.begin(), asked.end(), -wayId) == asked.end())
        database.ExecuteSqlWithParams(look, MakeWayChange, {MakeInt64Param(-wayId), MakeInt64Param(wayId)});
}

// The ids of the way's periods of the kind as the transaction sees them; the statement cached for a transaction that
// makes many periods.
std::vector<std::int64_t> PeriodIds(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                                    std::int64_t wayId, bool cached)
{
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

// Whether another program that took no lock committed the way's first rows after the transaction began, of which it
// saw the rows seen, and with them a period of the kind that the transaction cannot see. Periods that the transaction
// removed itself are no other program's while no other program wrote the way meanwhile. The way's rows of changes
// and its periods of the kind are read from a transaction begun now.
bool FirstRowsMadeMeanwhileApart(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                                 std::int64_t wayId, const std::vector<std::int64_t>& seen)
{
    const std::vector<std::int64_t> seenPeriods = PeriodIds(database, transaction, periods, wayId, true);
    VIBTransaction now;
    database.StartReadOnlyTransaction(now);
    VIBTransactionGuard guard(database, now);
    VIBDataHandlerParameter changes;
    Query(database, now, "select id from srv_way_change where adm_way_id = ?", {MakeInt64Param(wayId)}, false, changes);
    bool written = false;
    for (std::size_t row = 0; row < changes.GetRowCount(); ++row)
        written = written || std::find(seen.begin(), seen.end(), changes.GetField(row, 0).GetInt()) == seen.end();
    const std::vector<std::int64_t> committed = written ? PeriodIds(database, now, periods, wayId, false) : seenPeriods;
    guard.CommitOrRollback();
    return !std::includes(seenPeriods.begin(), seenPeriods.end(), committed.begin(), committed.end());
}

// The longest list of ids that the statement below takes (",1,5,9,").
constexpr std::size_t IdListLength = 8000;

// The same in one statement, prepared once for the transaction, which a transaction that makes the periods of many
// ways asks once a way: the way's periods of the kind as the transaction sees them, listed, then in a transaction
// begun now (an autonomous one, which sees what the others committed) the way's rows of changes against those seen
// and, when one is new, its periods against those listed. The lists are of a bounded length: a way of more rows is
// asked apart.
bool FirstRowsMadeMeanwhile(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                            std::int64_t wayId, const std::vector<std::int64_t>& seen)
{
    std::string seenList = ",";
    for (const std::int64_t id : seen)
        seenList += std::to_string(id) + ",";
    if (seenList.size() > IdListLength)
        return FirstRowsMadeMeanwhileApart(database, transaction, periods, wayId, seen);
    const std::string ofKind = "select id from " + periods.table + " where adm_way_id = :w" +
                               (periods.trainType ? " and enu_type_train_id = :t" : "") + " into :id do ";
    const std::string length = std::to_string(IdListLength);
    const std::string sql =
        "execute block (w bigint = ?, seen varchar(" + length + ") = ?" +
        (periods.trainType ? ", t integer = ?" : "") + ") returns (answer smallint) as declare id bigint; declare " +
        "listed varchar(" + length + ") = ','; declare written smallint = 0; begin answer = 0; for " + ofKind +
        "if (char_length(listed) + 21 > " + length + ") then answer = 2; else listed = listed || id || ','; if "
        "(answer = 0) then in autonomous transaction do begin for select id from srv_way_change where adm_way_id = "
        ":w into :id do if (position(',' || id || ',' in seen) = 0) then written = 1; if (written = 1) then for " +
        ofKind + "if (position(',' || id || ',' in listed) = 0) then answer = 1; end suspend; end";
    std::vector<VIBField> params{MakeInt64Param(wayId), MakeTextParam(StringToWString(seenList))};
    if (periods.trainType)
        params.push_back(MakeInt32Param(*periods.trainType));
    VIBDataHandlerParameter answer;
    Query(database, transaction, sql.c_str(), params, true, answer);
    switch (answer.GetField(0, 0).GetInt())
    {
    case 0:
        return false;
    case 1:
        return true;
    default:
        return FirstRowsMadeMeanwhileApart(database, transaction, periods, wayId, seen);
    }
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
};

// The way as a transaction begun now finds it: it locks the way for a moment (undoing what it made) and then reads the
// periods in the same view, so that a period whose program committed before the look is read, and one that a program
// still makes or committed during it holds the lock off: none slips between the two. A way held past the moment is
// held, whatever periods the look reads.
VWayNow LookNow(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods, std::int64_t wayId)
{
    const std::vector<std::int64_t> seen = PeriodIds(database, transaction, periods, wayId, true);
    const std::vector<std::int64_t> asked = RowsHeldBy(database, transaction, wayId);
    VIBTransaction now;
    database.StartTransactionWaitingAtMost(now, 1);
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
const wchar_t Busy[] = L": путь занят другой программой (импорт или правка паспорта пути), повторите позже";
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

bool LockWayForItsPeriods(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                          std::int64_t wayId, const std::wstring& what, std::wstring* refusal)
{
    try
    {
        // A way that this transaction saw without its own row may have got its first rows meanwhile from a program
        // that took no lock: the period of the kind that such a program committed is told as made meanwhile.
        const auto seen = LockWayRows(database, transaction, wayId, true);
        if (!seen || !FirstRowsMadeMeanwhile(database, transaction, periods, wayId, *seen))
            return true;
        return Refuse(what, MadeMeanwhile, L"", refusal);
    }
    catch (const VIBException& error)
    {
        if (!HeldByAnother(error))
            throw;
        switch (LookNow(database, transaction, periods, wayId))
        {
        case VWayNow::MadeMeanwhile:
            return Refuse(what, MadeMeanwhile, error.GetFullText(), refusal);
        case VWayNow::Held:
            return Refuse(what, Busy, error.GetFullText(), refusal);
        case VWayNow::Free:
            break;
        }
        // The way's own row that another program made after this transaction began, which it cannot see: nothing of
        // the kind was made meanwhile, and this transaction writes the way's rows still; the table's key guards the
        // insert. The way's rows that another program wrote after this transaction began cannot be locked in it, nor
        // written (their triggers write the way's row of changes).
        if (error.HasCode(isc_unique_key_violation) || error.HasCode(isc_no_dup))
        {
            VLogStream(LogLevelInfo) << what
                                     << L": путь отмечен другой программой во время этой работы, период создаётся без "
                                        L"его блокировки";
            return true;
        }
        return Refuse(what,
                      L": данные пути изменены другой программой во время этой работы; повторите, когда начатая "
                      L"работа будет сохранена или отменена",
                      error.GetFullText(), refusal);
    }
}

bool WayHeldByAnother(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId, const std::wstring& what,
                      std::wstring* refusal)
{
    const std::vector<std::int64_t> asked = RowsHeldBy(database, transaction, wayId);
    if (std::find(asked.begin(), asked.end(), -wayId) != asked.end())
        return false;
    VIBTransaction now;
    database.StartTransactionWaitingAtMost(now, 1);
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

bool TakeWayForImport(VIBDatabase& database, VIBTransaction& transaction, const VPeriodKind& periods,
                      std::int64_t wayId, const std::wstring& what, std::wstring* refusal, const VWaysLooked* looked)
{
    if (looked != nullptr && looked->ways.contains(wayId))
        switch (looked->ways.at(wayId))
        {
        case VWayLooked::Own:
        case VWayLooked::Free:
            return LockWayForItsPeriods(database, transaction, periods, wayId, what, refusal);
        case VWayLooked::Held:
            NoteHeld(database, transaction, wayId);
            return Refuse(what, Busy, L"занят при обращении к путям шага", refusal);
        case VWayLooked::NotedHeld:
            return Refuse(what, Busy, L"занят при первом обращении к пути в этой работе", refusal);
        }
    if (NotedHeld(database, transaction, wayId))
        return Refuse(what, Busy, L"занят при первом обращении к пути в этой работе", refusal);
    if (WayHeldByAnother(database, transaction, wayId, what, refusal))
    {
        NoteHeld(database, transaction, wayId);
        return false;
    }
    return LockWayForItsPeriods(database, transaction, periods, wayId, what, refusal);
}

namespace
{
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
    const std::string sql = "select w.id, iif(" + noted + ", 1, null), c.id from adm_way w left join srv_way_change c "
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
    const std::string lock =
        "select id from srv_way_change where adm_way_id in " + WayList() + " and id not in " + WayList() + " with lock";
    const std::string make = "insert into srv_way_change (id, adm_way_id) select -w.id, w.id from adm_way w where "
                             "w.id in " +
                             WayList() + " and not exists (select 1 from srv_way_change c where c.id = -w.id)";
    std::vector<VIBField> params;
    for (std::size_t first = 0, next = 0; first < ways.size(); first = next)
    {
        next = NextGroup(ways, first, params);
        if (params.size() == WaysAtOnce)
            continue;
        try
        {
            VIBDataHandlerParameter locked;
            database.QueryCachedWithParams(look, lock, params, locked);
            database.ExecuteCachedWithParams(look, make, {params.begin(), params.begin() + WaysAtOnce});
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
    if (wayIds.empty())
        return looked;
    std::vector<VWayToLook> free;
    AskTheTransaction(database, transaction, wayIds, looked, free);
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
    // The ways of a group that met a row held, one by one: a way held waits a moment, the others take none.
    VIBTransaction look;
    database.StartTransactionWaitingAtMost(look, 1);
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
