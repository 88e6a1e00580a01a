/*
 * Matches a file's rows to stored ones so that they can be updated under their old ids. Load runs
 * once, after the road is known, and fills the maps that the other steps read. For each file row,
 * Same looks for equal values, Matched claims one stored row, and UpdateOf writes the statement
 * for it. The matched set ties the steps together: it stops two file rows from taking the same
 * stored row, and it tells DeleteUnmatched what to leave alone.
 */
#include "brenk/ekasui/VEkasuiStoredRows.h"

#include "brenk/ekasui/EkasuiRoadColumns.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <locale>

void VEkasuiStoredRows::Load(const VEkasuiTarget& table, bool updating)
{
    update = updating;
    // The fourth column is null only for an unmarked row. A table without the mark selects the
    // constant 1 there, so none of its rows counts as unmarked.
    std::string sql = "select id, " + entity.wayColumn + ", bpd_id, " +
                      (table.keys.marked ? std::string(EkasuiRoadColumn) : std::string("1")) + " from " +
                      table.settings.table;
    std::string where = entity.replaceable;
    std::vector<VIBField> params;
    if (!entity.roadColumn.empty())
    {
        where = (where.empty() ? std::string() : "(" + where + ") and ") + entity.roadColumn + " = ?";
        params.push_back(MakeInt64Param(road.roadId));
    }
    else
    {
        // The road parameters of the ways are the first in the list, hence index 0 below. The
        // empty text passed for the stretches means that rows are chosen by way alone.
        const std::string onWays = road.OnRoadWays(table.keys, params);
        where = (where.empty() ? std::string("1 = 1") : "(" + where + ")") +
                road.OfFileRoad(table.settings.table, table.keys, onWays, {}, params, 0);
    }
    if (!where.empty())
        sql += " where " + where;
    // Ascending ids put the oldest row first in each list of bySource, which Matched relies on.
    sql += " order by id";
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, sql.c_str(), params, rows);
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
    {
        const auto id = ParseWholeInt64(rows.GetField(i, 0).GetText(std::locale::classic()));
        const auto way = ParseWholeInt64(rows.GetField(i, 1).GetText(std::locale::classic()));
        // A row without a readable way is left out of all the maps, so it is neither matched nor
        // deleted.
        if (!id || !way)
            continue;
        wayOf.emplace(*id, *way);
        if (const VIBField& source = rows.GetField(i, 2); !source.IsNull())
            bySource[static_cast<std::int32_t>(source.GetInt())].push_back(*id);
        if (rows.GetField(i, 3).IsNull())
            unmarked.insert(*id);
    }
}

std::vector<std::int64_t> VEkasuiStoredRows::Same(const VEkasuiTarget& target, std::int64_t way)
{
    std::vector<std::int64_t> ids;
    if (entity.matchColumns.empty())
        return ids;
    std::string sql = "select id from " + target.settings.table + " where " + target.keys.column + " = ?";
    std::vector<VIBField> params{MakeInt64Param(way)};
    if (!entity.roadColumn.empty())
    {
        sql += " and " + entity.roadColumn + " = ?";
        params.push_back(MakeInt64Param(road.roadId));
    }
    for (const std::string& column : entity.matchColumns)
    {
        const auto& columns = target.settings.columns;
        // The position of the column in the settings is also the index of its value, so each match
        // column must be among the target's columns.
        const auto found = std::find_if(columns.begin(), columns.end(),
                                        [&column](const VPassportColumn& own) { return own.column == column; });
        const auto param = TargetValueParam(entity, target, static_cast<std::size_t>(found - columns.begin()));
        // A comparison with null by "=" is never true in SQL, so an empty value needs "is null"
        // and takes no parameter.
        sql += " and " + column + (param ? " = ?" : " is null");
        if (param)
            params.push_back(*param);
    }
    sql += " order by id";
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction, sql, params, rows);
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
        ids.push_back(rows.GetField(i, 0).GetInt());
    return ids;
}

std::optional<std::int64_t> VEkasuiStoredRows::Matched(std::int32_t id, const std::vector<std::int64_t>& same,
                                                       std::int64_t way)
{
    // Only rows that Load read can be claimed, which leaves out rows inserted since. The insert
    // into matched is the claim: with same holding 4 and 9 and 4 already taken, 9 is returned.
    for (const std::int64_t row : same)
        if (wayOf.contains(row) && matched.insert(row).second)
            return row;
    const auto source = bySource.find(id);
    if (source == bySource.end())
        return std::nullopt;
    // An update's source id names an unmarked row (another road's, perhaps, stored before the road column) only on
    // the row's own way; a full import takes the first row of the id.
    const auto& ids = source->second;
    // Each id in bySource was put into wayOf first, so at() finds its way.
    const auto first =
        std::find_if(ids.begin(), ids.end(),
                     [&](std::int64_t row) { return !update || !unmarked.contains(row) || wayOf.at(row) == way; });
    // Only the first suitable row is tried. If an earlier file row has claimed it, nothing is
    // returned, and a repeated source id leads to an insert.
    if (first != ids.end() && matched.insert(*first).second)
        return *first;
    return std::nullopt;
}

std::pair<std::string, std::vector<VIBField>> VEkasuiStoredRows::UpdateOf(const VEkasuiTarget& target, std::int64_t key,
                                                                          std::int32_t id,
                                                                          const std::vector<std::int32_t>& coded,
                                                                          const std::optional<std::int64_t>& stamp,
                                                                          std::int64_t match) const
{
    std::string sql = "update " + target.settings.table + " set " + target.keys.column + " = ?";
    std::vector<VIBField> params{MakeInt64Param(key)};
    // Adds one assignment and its parameter together, so text and values stay in step. A missing
    // value is written as null, which clears what the stored row held.
    const auto set = [&](const std::string& column, const std::optional<VIBField>& param)
    {
        sql += ", " + column + (param ? " = ?" : " = null");
        if (param)
            params.push_back(*param);
    };
    for (std::size_t i = 0; i < target.values.size(); ++i)
        set(target.settings.columns[i].column, TargetValueParam(entity, target, i));
    // The codes are matched to codedColumns by position, so there may not be more of them than
    // columns.
    for (std::size_t i = 0; i < coded.size(); ++i)
        set(entity.codedColumns[i].column, MakeInt32Param(coded[i]));
    // An unmarked row that was matched gets the road's mark here and belongs to the road from then
    // on.
    if (target.keys.marked)
        set(EkasuiRoadColumn, MakeInt64Param(road.roadId));
    // An entity without an id attribute leaves the stored source id and stamp untouched.
    if (!entity.idAttribute.empty())
    {
        if (entity.stamped)
            set("rowstamp", stamp ? std::optional(MakeInt64Param(*stamp)) : std::nullopt);
        set("bpd_id", MakeInt32Param(id));
    }
    sql += " where id = ?";
    // The row's id belongs to the where clause, so its parameter must be the last.
    params.push_back(MakeInt64Param(match));
    return {sql, params};
}

void VEkasuiStoredRows::DeleteUnmatched(const VEkasuiTarget& table)
{
    const std::string sql = "delete from " + table.settings.table + " where id = ?";
    // This must run after the last file row has been matched. If rows 4 and 9 lie on way 1 and row
    // 6 on way 2, and only way 1 was met and only 4 matched, then 9 alone is deleted.
    for (const auto& [id, way] : wayOf)
        if (ways.contains(way) && !matched.contains(id))
            database.ExecuteCachedWithParams(transaction, sql, {MakeInt64Param(id)});
}
