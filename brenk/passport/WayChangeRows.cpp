#include "brenk/passport/WayChangeRows.h"

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

#include <algorithm>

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
} // namespace

namespace way_change
{
bool HeldByAnother(const VIBException& error)
{
    return error.HasCode(isc_update_conflict) || error.HasCode(isc_lock_timeout) || error.HasCode(isc_lock_conflict) ||
           error.HasCode(isc_deadlock) || error.HasCode(isc_unique_key_violation) || error.HasCode(isc_no_dup);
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
} // namespace way_change
