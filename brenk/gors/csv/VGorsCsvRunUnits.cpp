// The units of a GORS CSV import that a refusal leaves as they were: the deletes of tables that hold no row dropped
// first, and the units that share stored rows with a unit left found by the rows their deletes take.

#include "brenk/gors/csv/VGorsCsvImport.h"

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The table that a delete takes rows from and its condition from " where " on; none for another statement.
std::optional<std::pair<std::string, std::string>> TableAndCondition(const VBoundStatement& statement)
{
    const std::string head = "delete from ";
    const std::size_t where = statement.text.find(" where ");
    if (statement.text.compare(0, head.size(), head) != 0 || where == std::string::npos)
        return std::nullopt;
    return std::make_pair(statement.text.substr(head.size(), where - head.size()), statement.text.substr(where));
}
} // namespace

void VGorsCsvRun::DropDeletesOfEmptyTables(std::size_t begin)
{
    // A first run finds its tables empty: one look at all the tables spares it the deletes, which find nothing there.
    std::map<std::string, bool> holdsRows;
    // The tables of the deletes that ran before begin: one of them found empty now may have held rows at the start.
    std::set<std::string> deletedBefore;
    for (auto statement = deletes.begin(); statement != deletes.begin() + static_cast<std::ptrdiff_t>(begin); ++statement)
        if (const auto parts = TableAndCondition(*statement))
            deletedBefore.insert(parts->first);
    for (auto statement = deletes.begin() + static_cast<std::ptrdiff_t>(begin); statement != deletes.end(); ++statement)
        if (const auto parts = TableAndCondition(*statement))
            holdsRows.emplace(parts->first, true);
    if (holdsRows.empty())
        return;
    std::string query;
    for (const auto& [table, holds] : holdsRows)
        query += (query.empty() ? "select " : ", ") + std::string("(select count(*) from rdb$database where exists "
                                                                  "(select 1 from ") +
                 table + "))";
    VIBDataHandlerParameter rows;
    try
    {
        database.QueryCachedWithParams(transaction, query + " from rdb$database", {}, rows);
    }
    catch (const std::exception&)
    {
        if (database.IsLost())
            throw;
        // The deletes all run then, and tell their own errors.
        return;
    }
    if (rows.GetRowCount() != 1)
        return;
    std::size_t column = 0;
    for (auto& [table, holds] : holdsRows)
    {
        holds = rows.GetField(0, column++).GetInt() != 0;
        if (!holds && !deletedBefore.contains(table))
            tablesFoundEmpty.insert(table);
    }
    deletes.erase(std::remove_if(deletes.begin() + static_cast<std::ptrdiff_t>(begin), deletes.end(),
                                 [&](const VBoundStatement& statement)
                                 {
                                     const auto parts = TableAndCondition(statement);
                                     return parts && !holdsRows.at(parts->first);
                                 }),
                  deletes.end());
}

std::optional<std::set<std::pair<std::string, std::int64_t>>> VGorsCsvRun::RowsTakenBy(std::size_t unit)
{
    // Each delete's rows, found by its own condition and values.
    std::set<std::pair<std::string, std::int64_t>> taken;
    for (const VBoundStatement& statement : deletes)
    {
        if (statement.unit != unit)
            continue;
        const auto parts = TableAndCondition(statement);
        if (!parts)
            return std::nullopt;
        const auto& [table, condition] = *parts;
        VIBDataHandlerParameter rows;
        try
        {
            database.QueryCachedWithParams(transaction, "select id from " + table + condition, statement.params, rows);
        }
        catch (const std::exception&)
        {
            if (database.IsLost())
                throw;
            return std::nullopt;
        }
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            taken.emplace(table, rows.GetField(row, 0).GetInt());
    }
    return taken;
}

void VGorsCsvRun::LeaveSharing()
{
    // The units by record and table kind, and the stored rows that each unit's deletes take (none known: every row
    // of its way's table might be one), read as the pass taken back found them.
    std::vector<std::pair<std::size_t, int>> keys(units.size());
    for (const auto& [key, unit] : units)
        keys[unit] = key;
    const auto wayOf = [&](std::size_t unit)
    { return keys[unit].first < records.size() ? records[keys[unit].first].wayId : -1; };
    const auto taken = [&](std::size_t unit) -> const std::optional<std::set<std::pair<std::string, std::int64_t>>>&
    {
        auto known = rowsTaken.find(unit);
        if (known == rowsTaken.end())
            known = rowsTaken.emplace(unit, RowsTakenBy(unit)).first;
        return known->second;
    };
    const auto share = [&](std::size_t one, std::size_t other)
    {
        if (keys[one].second != keys[other].second || wayOf(one) != wayOf(other) || wayOf(one) < 0)
            return false;
        const auto& first = taken(one);
        const auto& second = taken(other);
        if (!first || !second)
            return true;
        return std::any_of(first->begin(), first->end(), [&](const auto& row) { return second->contains(row); });
    };
    std::vector<std::size_t> spreading;
    for (std::size_t unit = 0; unit < left.size(); ++unit)
        if (left[unit])
            spreading.push_back(unit);
    while (!spreading.empty())
    {
        const std::size_t from = spreading.back();
        spreading.pop_back();
        for (std::size_t unit = 0; unit < left.size(); ++unit)
            if (!left[unit] && share(from, unit))
            {
                left[unit] = true;
                leftBeside[unit] = true;
                spreading.push_back(unit);
            }
    }
}

void VGorsCsvRun::LeaveRefusedWays()
{
    for (const auto& [key, unit] : units)
        if (key.first < records.size() && waysRefused.contains(records[key.first].wayId))
            left[unit] = true;
}
