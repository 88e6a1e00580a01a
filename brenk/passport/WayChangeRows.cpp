#include "brenk/passport/WayChangeRows.h"

#include "brenk/passport/VImportHold.h"

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatementBound.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <locale>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace
{
// Every write of a way's rows, its periods' too, records the way in its rows of SRV_WAY_CHANGE (the tables'
// triggers), which holds those rows until the write commits: the lock takes the rows that the transaction sees, so
// that it holds nothing that users of other tables wait for. A row made by another program that this transaction
// cannot see yet (a way's first one) holds nothing against it: the writers of periods meet besides on the way's own
// row there, of the id minus the way's, which the first of them makes as the triggers make the way's rows (without a
// time of change: it changes nothing) and which every later one locks. The unique id holds two programs' rows of one
// way apart whatever each sees: the second waits for the first and is refused once that commits.
const char LockWayChanges[] = "select id from srv_way_change where adm_way_id = ? with lock";
const char MakeWayChange[] = "insert into srv_way_change (id, adm_way_id) values (?, ?)";

// The list of the ways to make periods of, of a statement's ways at most, each with the days of its period where the
// caller chose them (",5:2000-01-01:9999-12-31,").
constexpr std::size_t MakeListLength = 44 * way_change::WaysAtOnce + 1;

// The ways of the list that the transaction sees, in the order of the ids. A way is held by its rows of
// SRV_WAY_CHANGE locked and by its own row there, of the id minus the way's; a way without its own row among the
// locked ones, or which the transaction noted written meanwhile, is looked at: the look (LookAndSettle) reads, in a
// read-only transaction that reads what others committed, the way's rows of changes and periods of the kind, and the
// ones that the transaction does not see tell the way written meanwhile (a row of changes) and then made meanwhile (a
// period of the kind too). Such a way gets no own row of the take; nor does a way written meanwhile past the thousand
// notes that the server keeps of a transaction, so that every later take of it looks again. Where another program
// made the own row after the transaction began, the key refuses it alone (answer 2 unless a period was made
// meanwhile).
//
// A look at a way is sound once it comes after every wait of the take before the way's own row: a program that takes
// the way meets its own row from then on, and a period that a program taking no lock committed while the take waited
// for another program at an earlier way (its rows, or its own row, which another import makes as this one does) would
// be missed by a look before that wait. So the take's first statement (LockingStatement) locks every way's rows; the
// look at the listed ways follows in one statement; the second statement (SettlingStatement) makes the own rows in
// turn, and where an own row was made or waited for before a listed way's, it stops there, those later ways are
// looked at once more, and the same statement runs again from its settling: each way's last look comes after every
// wait before its own row, as a look of each way alone just before its own row would. A look begins once the
// statement before it has returned, every lock and own row of it granted, and reads what was committed by then. A way
// that the second look finds made or written meanwhile has its own row taken back (deleted; its key stays held until
// the transaction ends, so that a look of another transaction at the way finds it held, the safe side), before any way
// is told. The look's transaction (VIBDatabase::KeptLook) takes no lock and waits for none (it reads the last
// committed version of a row that another transaction holds): no wait of the take stands while it looks, and a program
// that waits for the take waits for its writing transaction alone, so that the waits are those of the statements, in
// the order of the ids, as in a take of one statement. A refusal at a way's rows comes in the first statement and
// undoes its work; one at an own row comes in the second, before any way is told, and undoes that statement's work,
// the rows that the first locked staying locked in the transaction.
//
// The lists of ways are the ids that the database gave, as the blocks pass them on; the list make (",1,5,") names the
// ways that, taken with no current period, get their new open one, beginning the day after its latest ended one, whose
// id the block gives with the way's (no insert where none is made, so that none of a period table stands in the text
// of a take alone). Where the caller chose the days of the new periods (dated), each way of the list carries them
// (",5:2000-01-01:9999-12-31,") and gets its period from that start to that end while no period of the way of the kind
// ends on that end or later, whatever holds the current day. A row tells each way but those taken without a period
// made, whose number the last row tells, of no way.
struct VTakingText
{
    std::string period;
    bool trainType = false;
    bool making = false;
    bool dated = false;

    std::string Params(const std::string& more) const
    {
        std::string params = "make varchar(" + std::to_string(MakeListLength) + ") = ?";
        if (trainType)
            params += ", t integer = ?";
        for (std::size_t i = 0; i < way_change::WaysAtOnce; ++i)
            params += ", w" + std::to_string(i) + " bigint = ?";
        return params + more;
    }
    static std::string EveryWay()
    {
        std::string ways = ":w0";
        for (std::size_t i = 1; i < way_change::WaysAtOnce; ++i)
            ways += ", :w" + std::to_string(i);
        return "for select w.id from adm_way w where w.id in (" + ways + ") order by w.id into :way_id do begin ";
    }
    static std::string Listed(const char* list)
    {
        return std::string("position(',' || way_id || ',' in ") + list + ") > 0";
    }
    static std::string Add(const char* list) { return std::string(list) + " = " + list + " || way_id || ','; "; }
    static std::string MadeMeanwhile() { return "(" + Listed("wrote") + " and " + Listed("unseen") + ")"; }
    // The note of a way that another program wrote meanwhile, which counts in the transaction of the number that made
    // it: the way's own row made after such a write holds nothing of the kinds taken later, each looked at again. Past
    // the thousand notes that the server keeps of a transaction the note is refused, and the way is bare: no own row.
    static std::string WrittenName() { return "'WAY_WRITTEN_' || way_id"; }
    static std::string Note()
    {
        return "if (" + Listed("wrote") + " and not " + Listed("bare") +
               ") then begin done = rdb$set_context('USER_TRANSACTION', " + WrittenName() +
               ", current_transaction); when any do " + Add("bare") + "end ";
    }
    // The ways told, their new periods made: the last row counts the ways taken without one.
    std::string Tell() const
    {
        const std::string train = trainType ? " and p.enu_type_train_id = :t" : "";
        return EveryWay() + "answer = 0; period_id = null; if (" + Listed("looked") + ") then begin if (" +
               MadeMeanwhile() + ") then answer = 1; else if (" + Listed("clashed") + " and not " + Listed("bare") +
               ") then answer = 2; end " +
               (making && !dated
                    ? "if (position(',' || way_id || ',' in make) > 0 and answer = 0 and not exists (select 1 from " +
                          period + " p where p.adm_way_id = :way_id and p.start_date <= current_date and " +
                          "current_date <= p.end_date" + train + ")) then " +
                          way_change::NewPeriodInsert(period, trainType, ":way_id", ":t") + " into :period_id; "
                    : std::string()) +
               (making && dated
                    ? "listed_at = position(',' || way_id || ':' in make); if (listed_at > 0 and answer = 0) then "
                      "begin listed_at = listed_at + char_length(cast(way_id as varchar(20))) + 2; first_day = "
                      "cast(substring(make from listed_at for 10) as date); last_day = cast(substring(make from "
                      "listed_at + 11 for 10) as date); if (not exists (select 1 from " +
                          period + " p where p.adm_way_id = :way_id and p.end_date >= :last_day" + train + ")) then " +
                          way_change::NewPeriodInsert(period, trainType, ":way_id", ":t", ":first_day", ":last_day") +
                          " into :period_id; end "
                    : std::string()) +
               "if (answer = 0 and period_id is null) then taken = taken + 1; else suspend; end " +
               "way_id = null; answer = taken; period_id = null; suspend; ";
    }
    static std::string Returns(const std::string& lists)
    {
        return ") returns (way_id bigint, answer smallint, period_id bigint" + lists +
               ") as declare id bigint; declare own smallint; declare done smallint; declare taken integer = 0; "
               "declare listed_at integer; declare first_day date; declare last_day date; ";
    }
};

// The take's first statement: every way's rows locked in turn; where no way is to be looked at, the ways told at
// once. Else the rows of changes (answer -2) and periods of the kind (answer -3) of the ways to look at that the
// transaction sees, each its id as period_id, and one row (answer -1) with the lists of the ways looked at (looked) and
// of those noted written meanwhile before (noted), for the look and the second statement.
std::string LockingStatement(const VTakingText& text)
{
    const std::string lock =
        text.EveryWay() +
        "own = 0; for select c.id from srv_way_change c where c.adm_way_id = :way_id with lock into :id do " +
        "if (id = -way_id) then own = 1; if (own = 1 and rdb$get_context('USER_TRANSACTION', " + text.WrittenName() +
        ") is not distinct from cast(current_transaction as varchar(20))) then begin own = 2; " + text.Add("noted") +
        "end if (own <> 1) then " + text.Add("looked") + "end ";
    const std::string periods = text.period.empty()
                                    ? std::string()
                                    : "for select p.id from " + text.period + " p where p.adm_way_id = :way_id" +
                                          (text.trainType ? " and p.enu_type_train_id = :t" : "") +
                                          " into :period_id do begin answer = -3; suspend; end ";
    const std::string seen = text.EveryWay() + "if (" + text.Listed("looked") +
                             ") then begin for select c.id from srv_way_change c where c.adm_way_id = :way_id into "
                             ":period_id do begin answer = -2; suspend; end " +
                             periods + "end end ";
    std::string lists;
    for (const char* list : {"wrote", "unseen", "bare", "clashed"})
        lists += std::string("declare ") + list + " varchar(1000) = ','; ";
    return "execute block (" + text.Params("") + text.Returns(", looked varchar(1000), noted varchar(1000)") + lists +
           "begin looked = ','; noted = ','; " + lock + "if (looked <> ',') then begin " + seen +
           "way_id = null; answer = -1; period_id = null; suspend; exit; end " + text.Tell() + "end";
}

// The take's second statement, over the lists of the first and of the look (wrote, unseen): the own rows made in
// turn (phase 0), each way's note made first; where a way's own row was made or waited for before a later looked
// way's, one row (answer -1) with the list of those later ways (again) and of the own rows made (mine), refused by the
// key (clashed) or left unmade past the notes (bare), for the look again and the statement's settling (phase 1). The
// notes and the own rows taken back are settled for every way before the first is told: a refusal while the ways are
// told (at a new period) keeps what the statement did up to the last row it gave (the engine undoes what a selectable
// block did since its last row), and a later way's own row that its looks found unsound would hold the way without its
// look at the next take.
std::string SettlingStatement(const VTakingText& text)
{
    std::string inputs = ", phase smallint = ?";
    for (const char* list : {"looked", "noted", "wrote", "unseen", "mine", "clashed", "bare"})
        inputs += std::string(", ") + list + "_in varchar(1000) = ?";
    const std::string own =
        text.EveryWay() + "if (" + text.Listed("looked") + ") then begin if (making_own = 1) then again = again || " +
        "iif(again = '', '', ',') || way_id; " + text.Note() + "if (not " + text.Listed("noted") + " and not " +
        text.Listed("bare") + " and not " + text.MadeMeanwhile() +
        ") then begin making_own = 1; insert into srv_way_change (id, adm_way_id) values (-:way_id, :way_id); " +
        text.Add("mine") + "when gdscode unique_key_violation, gdscode no_dup do " + text.Add("clashed") +
        "end end end ";
    const std::string settle = text.EveryWay() + "if (" + text.Listed("looked") + ") then begin " + text.Note() +
                               "if (" + text.Listed("mine") + " and (" + text.MadeMeanwhile() + " or " +
                               text.Listed("bare") + ")) then delete from srv_way_change where id = -:way_id; end end ";
    std::string lists = "declare making_own smallint = 0; ";
    for (const char* list : {"looked", "noted", "wrote", "unseen"})
        lists += std::string("declare ") + list + " varchar(1000); ";
    return "execute block (" + text.Params(inputs) +
           text.Returns(", again varchar(1000), mine varchar(1000), clashed varchar(1000), bare varchar(1000)") +
           lists +
           "begin looked = looked_in; noted = noted_in; wrote = wrote_in; unseen = unseen_in; mine = mine_in; "
           "clashed = clashed_in; bare = bare_in; again = ''; if (phase = 0) then begin " +
           own + "if (again <> '') then begin way_id = null; answer = -1; period_id = null; suspend; exit; end end " +
           settle + text.Tell() + "end";
}

// The rows of changes (kind 0) and periods of the kind (kind 1) of the ways looked at, a statement's ways at most, the
// last one repeated, as the transaction of the look reads them: what others committed.
std::string LookingStatement(const VTakingText& text)
{
    std::string ways = "(?";
    for (std::size_t i = 1; i < way_change::WaysAtOnce; ++i)
        ways += ", ?";
    ways += ")";
    const std::string periods = " union all select p.adm_way_id, p.id, 1 from " + text.period +
                                " p where p.adm_way_id in " + ways +
                                (text.trainType ? " and p.enu_type_train_id = ?" : "");
    return "select c.adm_way_id, c.id, 0 from srv_way_change c where c.adm_way_id in " + ways +
           (text.period.empty() ? std::string() : periods);
}

// The ways of a list of the blocks (",1,5,").
std::vector<std::int64_t> WaysOfList(const std::string& list)
{
    std::vector<std::int64_t> ways;
    for (std::size_t at = 0; at < list.size();)
    {
        const std::size_t next = std::min(list.find(',', at), list.size());
        if (next > at)
            ways.push_back(std::stoll(list.substr(at, next - at)));
        at = next + 1;
    }
    return ways;
}

// A list that a block gives.
std::string ListOf(const VIBField& field)
{
    return WStringToString(field.GetText(std::locale::classic()));
}

// A row of changes (kind 0) or a period of the kind (kind 1) of a way looked at.
struct VLookedRow
{
    std::int64_t way = 0;
    std::int64_t kind = 0;
    std::int64_t id = 0;
};

// The rows of the ways that the look's statement gives in the transaction.
std::vector<VLookedRow> RowsOfWays(VIBDatabase& database, VIBTransaction& transaction, const VTakingText& text,
                                   const std::vector<std::int64_t>& ways, std::optional<std::int32_t> trainType)
{
    std::vector<VIBField> params;
    for (int part = 0; part < (text.period.empty() ? 1 : 2); ++part)
        for (std::size_t i = 0; i < way_change::WaysAtOnce; ++i)
            params.push_back(MakeInt64Param(ways[std::min(i, ways.size() - 1)]));
    if (!text.period.empty() && trainType)
        params.push_back(MakeInt32Param(*trainType));
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction, LookingStatement(text), params, rows);
    std::vector<VLookedRow> looked;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        looked.push_back(
            {rows.GetField(row, 0).GetInt(), rows.GetField(row, 2).GetInt(), rows.GetField(row, 1).GetInt()});
    return looked;
}

// The take's work past its first statement, for the ways that it looks at: the look, the second statement, and where
// it stopped for later ways, their look again and its settling; its rows (those of the ways told) replace the first
// statement's. What the take's transaction sees of the ways is the first statement's answer for both looks: the ways
// looked at again are among the first look's, and the transaction writes none of their rows that a look could read.
void LookAndSettle(VIBDatabase& database, VIBTransaction& transaction, const VTakingText& text,
                   std::optional<std::int32_t> trainType, const std::vector<VIBField>& params,
                   VIBDataHandlerParameter& rows)
{
    const std::size_t last = rows.GetRowCount() - 1;
    std::set<std::pair<std::int64_t, std::int64_t>> seen;
    for (std::size_t row = 0; row < last; ++row)
        seen.emplace(rows.GetField(row, 1).GetInt() == -2 ? 0 : 1, rows.GetField(row, 2).GetInt());
    std::vector<std::string> lists;
    for (std::size_t column = 3; column < 5; ++column)
        lists.push_back(ListOf(rows.GetField(last, column)));
    VIBTransaction& look = database.KeptLook();
    // The ways whose rows of changes (wrote) and periods of the kind (unseen) that others committed the take's
    // transaction does not see.
    std::string wrote = ",";
    std::string unseen = ",";
    const auto lookAt = [&](const std::vector<std::int64_t>& ways)
    {
        for (const VLookedRow& row : RowsOfWays(database, look, text, ways, trainType))
        {
            std::string& list = row.kind == 0 ? wrote : unseen;
            const std::string way = std::to_string(row.way) + ",";
            if (!seen.contains({row.kind, row.id}) && list.find("," + way) == std::string::npos)
                list += way;
        }
    };
    const auto settling = [&](int phase, const std::string& mine, const std::string& clashed, const std::string& bare)
    {
        std::vector<VIBField> all = params;
        all.push_back(MakeInt32Param(phase));
        for (const std::string* list :
             std::initializer_list<const std::string*>{&lists[0], &lists[1], &wrote, &unseen, &mine, &clashed, &bare})
            all.push_back(MakeTextParam(StringToWString(*list)));
        return all;
    };
    lookAt(WaysOfList(lists[0]));
    rows = VIBDataHandlerParameter();
    database.QueryCachedWithParams(transaction, SettlingStatement(text), settling(0, ",", ",", ","), rows);
    if (rows.GetRowCount() != 1 || !rows.GetField(0, 0).IsNull() || rows.GetField(0, 1).GetInt() != -1)
        return;
    // An own row made or waited for before later ways: those ways looked at again, after all own rows.
    lookAt(WaysOfList(ListOf(rows.GetField(0, 3))));
    const std::vector<VIBField> again =
        settling(1, ListOf(rows.GetField(0, 4)), ListOf(rows.GetField(0, 5)), ListOf(rows.GetField(0, 6)));
    rows = VIBDataHandlerParameter();
    database.QueryCachedWithParams(transaction, SettlingStatement(text), again, rows);
}
} // namespace

namespace way_change
{
std::string NewPeriodInsert(const std::string& periodTable, bool trainType, const std::string& way,
                            const std::string& train, const std::string& first, const std::string& last)
{
    const auto ofKind = [&](const char* alias)
    { return trainType ? std::string(" and ") + alias + ".enu_type_train_id = " + train : std::string(); };
    const std::string after = !first.empty() ? first
                                             : "coalesce((select max(coalesce(p.end_date, p.start_date)) + 1 from " +
                                                   periodTable + " p where p.adm_way_id = " + way +
                                                   " and coalesce(p.end_date, p.start_date) < " + "current_date" +
                                                   ofKind("p") + "), cast('1970-01-01' as date))";
    const std::string ofWay = "(select 1 from " + periodTable + " p where p.adm_way_id = " + way;
    // Where a period without an end begins on that day (today), the day before the first of the days up to it that
    // periods begin on one after the other.
    const std::string start = "coalesce((select max(s.start_date) - 1 from " + periodTable +
                              " s where s.adm_way_id = " + way + " and s.start_date <= " + after + ofKind("s") +
                              " and exists " + ofWay + " and p.start_date = " + after + ofKind("p") +
                              ") and not exists " + ofWay + " and p.start_date = s.start_date - 1" + ofKind("p") +
                              ")), " + after + ")";
    return "insert into " + periodTable + " (adm_way_id, start_date, end_date" +
           (trainType ? ", enu_type_train_id" : "") + ") values (" + way + ", " + start + ", " +
           (last.empty() ? std::string("'9999-12-31'") : last) + (trainType ? ", " + train : "") + ") returning id";
}

bool HeldByAnother(const VIBException& error)
{
    return error.HasCode(isc_update_conflict) || error.HasCode(isc_lock_timeout) || error.HasCode(isc_lock_conflict) ||
           error.HasCode(isc_deadlock) || error.HasCode(isc_unique_key_violation) || error.HasCode(isc_no_dup) ||
           error.HasCode(isc_cancelled) || error.HasCode(isc_foreign_key);
}

std::size_t Query(VIBDatabase& database, VIBTransaction& transaction, const char* sql,
                  const std::vector<VIBField>& params, bool cached, VIBDataHandlerParameter& rows)
{
    if (cached)
        database.QueryCachedWithParams(transaction, sql, params, rows);
    else
        database.QueryWithParams(transaction, sql, params, rows);
    return rows.GetRowCount();
}

std::vector<std::int64_t> LockWayRows(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId,
                                      bool cached)
{
    VIBDataHandlerParameter locked;
    const std::size_t count = Query(database, transaction, LockWayChanges, {MakeInt64Param(wayId)}, cached, locked);
    std::vector<std::int64_t> seen;
    for (std::size_t row = 0; row < count; ++row)
        seen.push_back(locked.GetField(row, 0).GetInt());
    return seen;
}

void MakeOwnRow(VIBDatabase& database, VIBTransaction& transaction, std::int64_t wayId, bool cached)
{
    const std::vector<VIBField> params{MakeInt64Param(-wayId), MakeInt64Param(wayId)};
    if (cached)
        database.ExecuteCachedWithParams(transaction, MakeWayChange, params);
    else
        database.ExecuteSqlWithParams(transaction, MakeWayChange, params);
}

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

namespace
{
// The way's own row made in the look; where the insert waited for another program that then committed the row, which
// a look that reads what others committed sees once its insert is refused, the row locked as it stands: another
// program's commit is no hold. An insert whose wait ran out, the other program's row unsaved still, is refused by the
// key too: the lock then finds no row, and the way is held.
void MakeOrLockOwnRow(VIBDatabase& database, VIBTransaction& look, std::int64_t wayId)
{
    try
    {
        MakeOwnRow(database, look, wayId, true);
    }
    catch (const VIBException& error)
    {
        if (!error.HasCode(isc_unique_key_violation) && !error.HasCode(isc_no_dup))
            throw;
        VIBDataHandlerParameter locked;
        if (Query(database, look, "select id from srv_way_change where id = ? with lock", {MakeInt64Param(-wayId)},
                  true, locked) == 0)
            throw;
    }
}
} // namespace

void LockWayRowsBut(VIBDatabase& database, VIBTransaction& look, std::int64_t wayId,
                    const std::vector<std::int64_t>& asked)
{
    VIBDataHandlerParameter way;
    if (Query(database, look, "select id from adm_way where id = ?", {MakeInt64Param(wayId)}, true, way) == 0)
        return;
    // The hold of an import that keeps the way between its steps is met as its steps' rows are.
    if (KeepsForTheLook(database, wayId))
        database.ExecuteCachedWithParams(look, HoldRowOfTheLook, {MakeInt64Param(wayId)});
    if (asked.empty())
    {
        const std::vector<std::int64_t> seen = LockWayRows(database, look, wayId, true);
        if (std::find(seen.begin(), seen.end(), -wayId) == seen.end())
            MakeOrLockOwnRow(database, look, wayId);
        return;
    }
    VIBDataHandlerParameter rows;
    Query(database, look, "select id from srv_way_change where adm_way_id = ?", {MakeInt64Param(wayId)}, true, rows);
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
        MakeOrLockOwnRow(database, look, wayId);
}

VIBTransaction& StartLookOfAMoment(VIBDatabase& database, VIBTransaction& look)
{
    return database.StartReadCommittedTransaction(look, kMomentWaitSeconds);
}

std::vector<VWayTaken> TakeWays(VIBDatabase& database, VIBTransaction& transaction, const std::string& periodTable,
                                std::optional<std::int32_t> trainType, const std::vector<std::int64_t>& wayIds,
                                const std::vector<std::int64_t>& make, bool bounded,
                                const std::map<std::int64_t, VNewPeriodDays>* days)
{
    std::vector<VWayTaken> taken;
    if (wayIds.empty())
        return taken;
    std::string made = ",";
    for (const std::int64_t way : make)
    {
        made += std::to_string(way);
        if (days != nullptr)
        {
            const VNewPeriodDays& chosen = days->at(way);
            made += ":" + chosen.first + ":" + chosen.last;
        }
        made += ",";
    }
    std::vector<VIBField> params{MakeTextParam(StringToWString(made))};
    if (trainType)
        params.push_back(MakeInt32Param(*trainType));
    for (std::size_t i = 0; i < WaysAtOnce; ++i)
        params.push_back(MakeInt64Param(wayIds[std::min(i, wayIds.size() - 1)]));
    const VTakingText text{periodTable, trainType.has_value(), !make.empty(), days != nullptr};
    VIBDataHandlerParameter rows;
    {
        std::optional<VIBStatementBound> bound;
        if (bounded)
            bound.emplace(database, transaction, TakeWait);
        database.QueryCachedWithParams(transaction, LockingStatement(text), params, rows);
        const std::size_t last = rows.GetRowCount() - 1;
        if (rows.GetField(last, 0).IsNull() && rows.GetField(last, 1).GetInt() == -1)
            LookAndSettle(database, transaction, text, trainType, params, rows);
    }
    const std::size_t told = rows.GetRowCount() - 1;
    for (std::size_t row = 0; row < told; ++row)
    {
        const std::int64_t answer = rows.GetField(row, 1).GetInt();
        VWayTaken way{rows.GetField(row, 0).GetInt(),
                      answer == 0   ? VWayTake::Taken
                      : answer == 1 ? VWayTake::MadeMeanwhile
                                    : VWayTake::OwnRowMeanwhile,
                      std::nullopt};
        if (!rows.GetField(row, 2).IsNull())
            way.period = rows.GetField(row, 2).GetInt();
        taken.push_back(way);
    }
    // The ways of no row were taken when as many of them as the last row counts are the way table's: each of them the
    // transaction sees, or none is told taken.
    std::vector<std::int64_t> rest(wayIds.begin(), wayIds.end());
    std::sort(rest.begin(), rest.end());
    rest.erase(std::unique(rest.begin(), rest.end()), rest.end());
    std::erase_if(
        rest, [&](std::int64_t way)
        { return std::any_of(taken.begin(), taken.end(), [&](const VWayTaken& t) { return t.wayId == way; }); });
    if (static_cast<std::int64_t>(rest.size()) == rows.GetField(told, 1).GetInt())
        for (const std::int64_t way : rest)
            taken.push_back({way, VWayTake::Taken, std::nullopt});
    return taken;
}
} // namespace way_change
