#include "brenk/ekasui/EkasuiRoadMarks.h"

#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/EkasuiRoadColumns.h"
#include "brenk/ekasui/VEkasuiRoadRows.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/format.hpp>

#include <algorithm>
#include <locale>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace
{
// The rows of a table that EKASUI packages stored without the road column.
std::string UnmarkedRows(const std::string& table)
{
    return table + " where " + table + "." + EkasuiRoadColumn + " is null and " + table + ".bpd_id <> 0";
}

std::uint64_t Count(VIBDatabase& database, VIBTransaction& transaction, const std::string& rows)
{
    VIBDataHandlerParameter result;
    database.QueryWithParams(transaction, ("select count(*) from " + rows).c_str(), {}, result);
    return static_cast<std::uint64_t>(result.GetField(0, 0).GetInt());
}

// The unmarked rows of each table, counted in one statement.
std::vector<std::uint64_t> Counts(VIBDatabase& database, VIBTransaction& transaction,
                                  const std::vector<std::string>& tables)
{
    std::string sql;
    for (const std::string& table : tables)
        sql += (sql.empty() ? "select " : ", ") + ("(select count(*) from " + UnmarkedRows(table) + ")");
    VIBDataHandlerParameter result;
    database.QueryWithParams(transaction, (sql + " from rdb$database").c_str(), {}, result);
    std::vector<std::uint64_t> counts;
    for (std::size_t i = 0; i < tables.size(); ++i)
        counts.push_back(static_cast<std::uint64_t>(result.GetField(0, i).GetInt()));
    return counts;
}

// The columns of the tables that tell a row's way and start, upper case by table.
std::map<std::string, std::set<std::string>> ShapeColumns(VIBDatabase& database, VIBTransaction& transaction)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction,
                             "select trim(rdb$relation_name), trim(rdb$field_name) from rdb$relation_fields where "
                             "rdb$field_name in ('ADM_WAY_ID', 'START_KM', 'START_M', 'KM', 'M')",
                             {}, rows);
    std::map<std::string, std::set<std::string>> columns;
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
        columns[WStringToString(rows.GetField(i, 0).GetText(std::locale::classic()))].insert(
            WStringToString(rows.GetField(i, 1).GetText(std::locale::classic())));
    return columns;
}

// The statement that gives the table's unmarked rows the road of the distance sections at their start, where they
// are of one road: the way is the row's own or its period's, the start START_KM and START_M, else KM and M (a
// point), else KM and START_M (a non-standard kilometre). None for a table without a start.
std::optional<std::string> BySections(const std::string& table, const std::set<std::string>& columns)
{
    const auto has = [&columns](const char* first, const char* second)
    { return columns.contains(first) && columns.contains(second); };
    std::string km = "km";
    std::string m = "m";
    if (has("START_KM", "START_M"))
        km = "start_km", m = "start_m";
    else if (!has("KM", "M") && has("KM", "START_M"))
        m = "start_m";
    else if (!has("KM", "M"))
        return std::nullopt;
    const std::string period = table + "_period";
    const std::string way = columns.contains("ADM_WAY_ID") ? table + ".adm_way_id"
                                                           : "(select rp.adm_way_id from " + period +
                                                                 " rp where rp.id = " + table + "." + period + "_id)";
    const std::string sections = VEkasuiRoadRows::SectionsAtStart(way, table + "." + km, table + "." + m);
    return "update " + table + " set " + EkasuiRoadColumn + " = (select min(dd.adm_road_id) from " + sections +
           ") where " + table + "." + EkasuiRoadColumn + " is null and " + table +
           ".bpd_id <> 0 and (select count(distinct dd.adm_road_id) from " + sections + ") = 1";
}

// The one road that the stored EKASUI versions name; none when they name several or none.
std::optional<std::int64_t> OnlyVersionedRoad(VIBDatabase& database, VIBTransaction& transaction)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, "select distinct adm_road_id from srv_ekasui where adm_road_id is not null",
                             {}, rows);
    if (rows.GetRowCount() != 1)
        return std::nullopt;
    return rows.GetField(0, 0).GetInt();
}

// Marks the unmarked rows of the tables (with their counts), returning how many it marked.
std::uint64_t Mark(VIBDatabase& database, VIBTransaction& transaction,
                   const std::vector<std::pair<std::string, std::uint64_t>>& tables)
{
    const std::optional<std::int64_t> road = OnlyVersionedRoad(database, transaction);
    const auto columns = road ? std::map<std::string, std::set<std::string>>() : ShapeColumns(database, transaction);
    std::uint64_t marked = 0;
    for (const auto& [table, before] : tables)
    {
        if (road)
        {
            database.ExecuteSqlWithParams(transaction,
                                          ("update " + table + " set " + EkasuiRoadColumn + " = ? where " +
                                           EkasuiRoadColumn + " is null and bpd_id <> 0")
                                              .c_str(),
                                          {MakeInt64Param(*road)});
        }
        else
        {
            const auto shape = columns.find(boost::to_upper_copy(table));
            const auto statement = BySections(table, shape == columns.end() ? std::set<std::string>() : shape->second);
            if (!statement)
                continue;
            database.ExecuteImmediate(transaction, statement->c_str());
        }
        marked += before - Count(database, transaction, UnmarkedRows(table));
    }
    return marked;
}
} // namespace

std::vector<VStructureLook> EkasuiUnmarkedRoadRowsLooks(const std::vector<std::string>& tables)
{
    // The suite's own names, spliced in the letter case of the list of the road column, each once.
    std::vector<VStructureLook> looks;
    for (const std::string& table : EkasuiRoadColumnTables())
        if (std::any_of(tables.begin(), tables.end(),
                        [&table](const std::string& named) { return boost::to_lower_copy(named) == table; }))
            looks.push_back({"from " + UnmarkedRows(table), {}});
    return looks;
}

VEkasuiRoadMarks MarkEkasuiRoadRows(VIBDatabase& database)
{
    VIBTransaction look;
    database.StartReadOnlyTransaction(look);
    return MarkEkasuiRoadRows(database, look);
}

VEkasuiRoadMarks MarkEkasuiRoadRows(VIBDatabase& database, VIBTransaction& look)
{
    {
        VIBTransactionGuard scope(database, look);
        const bool none = NothingToBringUp(database, look, EkasuiUnmarkedRoadRowsLooks(EkasuiRoadColumnTables()));
        scope.CommitOrRollback();
        if (none)
            return {};
    }
    // Counted again where they are marked: another program may have marked some meanwhile.
    VIBTransaction transaction;
    database.StartTransactionWaitingAtMost(transaction, EkasuiStructureLockWaitSeconds);
    VIBTransactionGuard scope(database, transaction);
    VEkasuiRoadMarks marks;
    std::vector<std::pair<std::string, std::uint64_t>> tables;
    const std::vector<std::string>& all = EkasuiRoadColumnTables();
    const std::vector<std::uint64_t> counts = Counts(database, transaction, all);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (counts[i] != 0)
        {
            tables.emplace_back(all[i], counts[i]);
            marks.found += counts[i];
        }
    // Either every table's rows are marked or none is.
    try
    {
        const std::uint64_t marked = tables.empty() ? 0 : Mark(database, transaction, tables);
        scope.Commit();
        marks.marked = marked;
    }
    catch (...)
    {
        marks.failure = EkasuiStructureRefusal();
    }
    return marks;
}

std::wstring EkasuiRoadMarksText(const VEkasuiRoadMarks& marks)
{
    if (marks.found == 0)
        return {};
    const std::wstring rest = (boost::wformat(L" без дороги: %d (обновление удаляет такую строку только на пути своей "
                                              L"строки).") %
                               (marks.found - marks.marked))
                                  .str();
    if (!marks.failure.empty())
        return L"Строки ЕКАСУИ, сохранённые до столбца дороги, не отнесены к дорогам: " + marks.failure + L";" + rest;
    return (boost::wformat(L"Строк ЕКАСУИ, сохранённых до столбца дороги, отнесено к сохранившей их дороге: %d,") %
            marks.marked)
               .str() +
           rest;
}
