#include "brenk/passport/WayChangeRows.h"

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatementBound.h"

#include "baselib/strlib/Strings.h"

#include <algorithm>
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

// The list of the ways to make periods of, of a statement's ways at most.
constexpr std::size_t MakeListLength = 21 * way_change::WaysAtOnce + 1;

// The ways of the list that the transaction sees, in the order of the ids, in two passes. First each way's rows of
// SRV_WAY_CHANGE are locked, and the ways whose own row is not among them, or which the transaction noted written
// meanwhile, are listed. Then one transaction begun now (an autonomous one, which sees what the others committed)
// reads the listed ways' rows of changes and periods of the kind together, each looked up by its id in the
// transaction: a row of changes that the transaction does not see notes its way written meanwhile, and then a period
// that it does not see is one made meanwhile (answer 1). One such look for all the ways of the list, not one a way:
// a transaction begun and its statement prepared is the server's work of each look, whatever its ways. The look comes
// after every way's lock, so that it sees at least what the look of each way just after its own lock saw. Then each
// way in turn: its own row made where it was not (answer 0; answer 2 where another program made it after the
// transaction began, which the key refuses alone). The look-up by the id keeps the work a row of changes whatever
// number of them the way has. A row tells each way but those taken without a period made, whose number the last row
// tells, of no way. A way of the list make (",1,5,") taken with no current period then gets its new open one,
// beginning the day after its latest ended one, whose id the statement gives with the way's (a statement with no
// insert where none is made, so that none of a period table stands in the text of a take alone). The lists of ways
// are the ids that the database gave, digits spliced into the look's text.
std::string TakingStatement(const std::string& period, bool trainType, bool making)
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
        "for select w.id from adm_way w where w.id in (" + ways + ") order by w.id into :way_id do ";
    const auto listed = [](const char* list)
    { return std::string("position(',' || way_id || ',' in ") + list + ") > 0"; };
    // The rows of changes (kind 0) and periods of the kind (kind 1) of the listed ways that other programs committed,
    // as a transaction begun now reads them. Without a period table (rows that go with the way itself), the rows of
    // changes alone.
    const std::string periods = " union all select p.adm_way_id, p.id, 1 from " + period +
                                " p where p.adm_way_id in (' || look || ')" +
                                (trainType ? " and p.enu_type_train_id = ?" : "");
    const std::string committed =
        "for execute statement ('select c.adm_way_id, c.id, 0 from srv_way_change c where c.adm_way_id in (' || look "
        "|| ')" +
        (period.empty() ? std::string() : periods) + "')" + (!period.empty() && trainType ? " (:t)" : "") +
        " with autonomous transaction into :way_id, :id, :kind do ";
    const std::string unseen = period.empty()
                                   ? std::string()
                                   : "else if (not " + listed("unseen") + " and not exists (select 1 from " + period +
                                         " p where p.id = :id)) then unseen = unseen || way_id || ','; ";
    // The note of a way that another program wrote meanwhile, which counts in the transaction of the number that made
    // it: the way's own row made after such a write holds nothing of the kinds taken later, each looked at again. Past
    // the thousand notes that the server keeps of a transaction, such a way gets no own row (own 3), and every take
    // looks at it again.
    const std::string writtenName = "'WAY_WRITTEN_' || way_id";
    const std::string written = "rdb$get_context('USER_TRANSACTION', " + writtenName + ")";
    return "execute block (" + params + ") returns (way_id bigint, answer smallint, period_id bigint) as " +
           "declare id bigint; declare kind smallint; declare own smallint; declare done smallint; " +
           "declare taken integer = 0; declare look varchar(1000) = ''; declare looked varchar(1000) = ','; " +
           "declare noted varchar(1000) = ','; declare wrote varchar(1000) = ','; " +
           "declare unseen varchar(1000) = ','; begin " + everyWay + "begin own = 0; " +
           "for select c.id from srv_way_change c where c.adm_way_id = :way_id with lock into :id do " +
           "if (id = -way_id) then own = 1; " + "if (own = 1 and " + written +
           " is not distinct from cast(current_transaction as varchar(20))) then begin own = 2; " +
           "noted = noted || way_id || ','; end " +
           "if (own <> 1) then begin look = look || iif(look = '', '', ', ') || way_id; " +
           "looked = looked || way_id || ','; end end " + "if (look <> '') then " + committed +
           "if (kind = 0) then begin if (not " + listed("wrote") +
           " and not exists (select 1 from srv_way_change c where c.id = :id)) then wrote = wrote || way_id || ','; "
           "end " +
           unseen + everyWay + "begin answer = 0; period_id = null; " + "if (" + listed("looked") + ") then begin " +
           "own = iif(" + listed("noted") + ", 2, 0); " + "if (" + listed("wrote") + " and " + listed("unseen") +
           ") then answer = 1; " + "if (" + listed("wrote") +
           ") then begin done = rdb$set_context('USER_TRANSACTION', " + writtenName +
           ", current_transaction); when any do own = 3; end " +
           "if (answer = 0 and own = 0) then begin insert into srv_way_change (id, adm_way_id) values (-:way_id, "
           ":way_id); when gdscode unique_key_violation, gdscode no_dup do answer = 2; end end " +
           (making ? "if (position(',' || way_id || ',' in make) > 0 and answer = 0 and not exists (select 1 from " +
                         period + " p where p.adm_way_id = :way_id and p.start_date <= current_date and " +
                         "current_date <= p.end_date" + train + ")) then " +
                         way_change::NewPeriodInsert(period, trainType, ":way_id", ":t") + " into :period_id; "
                   : std::string()) +
           "if (answer = 0 and period_id is null) then taken = taken + 1; else suspend; end " +
           "way_id = null; answer = taken; period_id = null; suspend; end";
}
} // namespace

namespace way_change
{
std::string NewPeriodInsert(const std::string& periodTable, bool trainType, const std::string& way,
                            const std::string& train)
{
    const auto ofKind = [&](const char* alias)
    { return trainType ? std::string(" and ") + alias + ".enu_type_train_id = " + train : std::string(); };
    const std::string after = "coalesce((select max(coalesce(p.end_date, p.start_date)) + 1 from " + periodTable +
                              " p where p.adm_way_id = " + way + " and coalesce(p.end_date, p.start_date) < " +
                              "current_date" + ofKind("p") + "), cast('1970-01-01' as date))";
    const std::string ofWay = "(select 1 from " + periodTable + " p where p.adm_way_id = " + way;
    // Where a period without an end begins on that day (today), the day before the first of the days up to it that
    // periods begin on one after the other.
    const std::string start = "coalesce((select max(s.start_date) - 1 from " + periodTable +
                              " s where s.adm_way_id = " + way + " and s.start_date <= " + after + ofKind("s") +
                              " and exists " + ofWay + " and p.start_date = " + after + ofKind("p") +
                              ") and not exists " + ofWay + " and p.start_date = s.start_date - 1" + ofKind("p") +
                              ")), " + after + ")";
    return "insert into " + periodTable + " (adm_way_id, start_date, end_date" +
           (trainType ? ", enu_type_train_id" : "") + ") values (" + way + ", " + start + ", '9999-12-31'" +
           (trainType ? ", " + train : "") + ") returning id";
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
            MakeOwnRow(database, look, wayId, true);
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
        MakeOwnRow(database, look, wayId, true);
}

std::vector<VWayTaken> TakeWays(VIBDatabase& database, VIBTransaction& transaction, const std::string& periodTable,
                                std::optional<std::int32_t> trainType, const std::vector<std::int64_t>& wayIds,
                                const std::vector<std::int64_t>& make, bool bounded)
{
    std::vector<VWayTaken> taken;
    if (wayIds.empty())
        return taken;
    std::string made = ",";
    for (const std::int64_t way : make)
        made += std::to_string(way) + ",";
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
        database.QueryCachedWithParams(transaction, TakingStatement(periodTable, trainType.has_value(), !make.empty()),
                                       params, rows);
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
