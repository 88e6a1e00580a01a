#include "brenk/passport/WayChangeRows.h"

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatementBound.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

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
// locked ones, or which the transaction noted written meanwhile, is looked at: a transaction begun now (an autonomous
// one, which sees what the others committed) reads its rows of changes and periods of the kind, each looked up by its
// id in the transaction: a row of changes that the transaction does not see notes the way written meanwhile, and then
// a period that it does not see is one made meanwhile (answer 1). Such a way gets no own row of the take; nor does a
// way written meanwhile past the thousand notes that the server keeps of a transaction, so that every later take of it
// looks again. Where another program made the own row after the transaction began, the key refuses it alone (answer 2
// unless a period was made meanwhile).
//
// A look at a way is sound once it comes after every wait of the statement before the way's own row: a program that
// takes the way meets its own row from then on, and a period that a program taking no lock committed while the
// statement waited for another program at an earlier way (its rows, or its own row, which another import makes as
// this one does) would be missed by a look before that wait. So the statement first locks every way's rows, then looks
// at the listed ways in one look, then makes the own rows in turn, and, where an own row was made or waited for before
// a listed way's, looks at those later ways once more after all own rows are made: each way's last look comes after
// every wait before its own row, as a look of each way alone just before its own row would. A way that the second look
// finds made or written meanwhile has its own row taken back (deleted; its key stays held until the transaction ends,
// so that a look of another transaction at the way finds it held, the safe side), before any way is told. Two looks for
// the statement's ways at most, one for a single way, not one a way: a transaction begun and its statement prepared is
// the server's work of each look, whatever its ways. A refusal at a way's rows or own row comes before any way is told,
// and tells none.
//
// The look-up by the id keeps the work a row of changes whatever number of them the way has. A row tells each way but
// those taken without a period made, whose number the last row tells, of no way. A way of the list make (",1,5,")
// taken with no current period then gets its new open one, beginning the day after its latest ended one, whose id the
// statement gives with the way's (a statement with no insert where none is made, so that none of a period table stands
// in the text of a take alone). Where the caller chose the days of the new periods (dated), each way of the list
// carries them (",5:2000-01-01:9999-12-31,") and gets its period from that start to that end while no period of the
// way of the kind ends on that end or later, whatever holds the current day. The lists of ways are the ids that the
// database gave, digits spliced into the looks' text.
std::string TakingStatement(const std::string& period, bool trainType, bool making, bool dated)
{
    const std::string train = trainType ? " and p.enu_type_train_id = :t" : "";
    std::string ways = ":w0";
    std::string params = "make varchar(" + std::to_string(MakeListLength) + ") = ?";
    if (trainType)
        params += ", t integer = ?";
    for (std::size_t i = 0; i < way_change::WaysAtOnce; ++i)
    {
        params += ", w" + std::to_string(i) + " bigint = ?";
        if (i != 0)
            ways += ", :w" + std::to_string(i);
    }
    const std::string everyWay =
        "for select w.id from adm_way w where w.id in (" + ways + ") order by w.id into :way_id do begin ";
    const auto listed = [](const char* list)
    { return std::string("position(',' || way_id || ',' in ") + list + ") > 0"; };
    const auto add = [](const char* list) { return std::string(list) + " = " + list + " || way_id || ','; "; };
    const auto addToLook = [](const char* look)
    { return std::string(look) + " = " + look + " || iif(" + look + " = '', '', ', ') || way_id; "; };
    // The rows of changes (kind 0) and periods of the kind (kind 1) of the ways of a look's list that other programs
    // committed, as a transaction begun now reads them. Without a period table (rows that go with the way itself),
    // the rows of changes alone.
    const auto lookAt = [&](const std::string& look)
    {
        const std::string periods = " union all select p.adm_way_id, p.id, 1 from " + period +
                                    " p where p.adm_way_id in (' || " + look + " || ')" +
                                    (trainType ? " and p.enu_type_train_id = ?" : "");
        const std::string unseen = period.empty()
                                       ? std::string()
                                       : "else if (not " + listed("unseen") + " and not exists (select 1 from " +
                                             period + " p where p.id = :id)) then " + add("unseen");
        return "if (" + look + " <> '') then " +
               "for execute statement ('select c.adm_way_id, c.id, 0 from srv_way_change c where c.adm_way_id in (' "
               "|| " +
               look + " || ')" + (period.empty() ? std::string() : periods) + "')" +
               (!period.empty() && trainType ? " (:t)" : "") +
               " with autonomous transaction into :way_id, :id, :kind do if (kind = 0) then begin if (not " +
               listed("wrote") + " and not exists (select 1 from srv_way_change c where c.id = :id)) then " +
               add("wrote") + "end " + unseen;
    };
    const std::string madeMeanwhile = "(" + listed("wrote") + " and " + listed("unseen") + ")";
    // The note of a way that another program wrote meanwhile, which counts in the transaction of the number that made
    // it: the way's own row made after such a write holds nothing of the kinds taken later, each looked at again. Past
    // the thousand notes that the server keeps of a transaction the note is refused, and the way is bare: no own row.
    const std::string writtenName = "'WAY_WRITTEN_' || way_id";
    const std::string note = "if (" + listed("wrote") + " and not " + listed("bare") +
                             ") then begin done = rdb$set_context('USER_TRANSACTION', " + writtenName +
                             ", current_transaction); when any do " + add("bare") + "end ";
    const std::string lock =
        everyWay +
        "own = 0; for select c.id from srv_way_change c where c.adm_way_id = :way_id with lock into :id do " +
        "if (id = -way_id) then own = 1; if (own = 1 and rdb$get_context('USER_TRANSACTION', " + writtenName +
        ") is not distinct from cast(current_transaction as varchar(20))) then begin own = 2; " + add("noted") +
        "end if (own <> 1) then begin " + addToLook("look") + add("looked") + "end end ";
    const std::string own =
        everyWay + "if (" + listed("looked") + ") then begin if (making_own = 1) then " + addToLook("again") + note +
        "if (not " + listed("noted") + " and not " + listed("bare") + " and not " + madeMeanwhile +
        ") then begin making_own = 1; insert into srv_way_change (id, adm_way_id) values "
        "(-:way_id, :way_id); " +
        add("mine") + "when gdscode unique_key_violation, gdscode no_dup do " + add("clashed") + "end end end ";
    // The notes and the own rows taken back settled for every way before the first is told: a refusal while the
    // ways are told (at a new period) keeps what the statement did before it, and a later way's own row that its
    // looks found unsound would hold the way without its look at the next take.
    const std::string settle = everyWay + "if (" + listed("looked") + ") then begin " + note + "if (" + listed("mine") +
                               " and (" + madeMeanwhile + " or " + listed("bare") +
                               ")) then delete from srv_way_change where id = -:way_id; end end ";
    const std::string tell =
        everyWay + "answer = 0; period_id = null; if (" + listed("looked") + ") then begin if (" + madeMeanwhile +
        ") then answer = 1; else if (" + listed("clashed") + " and not " + listed("bare") + ") then answer = 2; end " +
        (making && !dated
             ? "if (position(',' || way_id || ',' in make) > 0 and answer = 0 and not exists (select 1 from " + period +
                   " p where p.adm_way_id = :way_id and p.start_date <= current_date and " +
                   "current_date <= p.end_date" + train + ")) then " +
                   way_change::NewPeriodInsert(period, trainType, ":way_id", ":t") + " into :period_id; "
             : std::string()) +
        (making && dated
             ? "listed_at = position(',' || way_id || ':' in make); if (listed_at > 0 and answer = 0) then begin "
               "listed_at = listed_at + "
               "char_length(cast(way_id as varchar(20))) + 2; first_day = cast(substring(make from listed_at for 10) "
               "as "
               "date); last_day = cast(substring(make from listed_at + 11 for 10) as date); if (not exists (select 1 "
               "from " +
                   period + " p where p.adm_way_id = :way_id and p.end_date >= :last_day" + train + ")) then " +
                   way_change::NewPeriodInsert(period, trainType, ":way_id", ":t", ":first_day", ":last_day") +
                   " into :period_id; end "
             : std::string()) +
        "if (answer = 0 and period_id is null) then taken = taken + 1; else suspend; end ";
    std::string lists;
    for (const char* list : {"looked", "noted", "wrote", "unseen", "bare", "mine", "clashed"})
        lists += std::string("declare ") + list + " varchar(1000) = ','; ";
    return "execute block (" + params + ") returns (way_id bigint, answer smallint, period_id bigint) as " +
           "declare id bigint; declare kind smallint; declare own smallint; declare done smallint; " +
           "declare making_own smallint = 0; declare taken integer = 0; declare look varchar(1000) = ''; " +
           "declare again varchar(1000) = ''; declare listed_at integer; declare first_day date; declare last_day "
           "date; " +
           lists + "begin " + lock + lookAt("look") + own + lookAt("again") + settle + tell +
           "way_id = null; answer = taken; period_id = null; suspend; end";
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
           error.HasCode(isc_cancelled);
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
    VIBDataHandlerParameter rows;
    {
        std::optional<VIBStatementBound> bound;
        if (bounded)
            bound.emplace(database, transaction, TakeWait);
        database.QueryCachedWithParams(
            transaction, TakingStatement(periodTable, trainType.has_value(), !make.empty(), days != nullptr), params,
            rows);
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
