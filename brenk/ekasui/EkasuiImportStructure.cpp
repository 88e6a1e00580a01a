#include "brenk/ekasui/EkasuiImportStructure.h"

#include "brenk/ekasui/EkasuiRoadMarks.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/format.hpp>

#include <algorithm>
#include <functional>
#include <locale>
#include <set>

namespace
{
std::string SourceIndexName(const std::string& table)
{
    return "IDX_" + boost::to_upper_copy(table) + "_BPD";
}

// The first column of the query's rows, trimmed.
std::set<std::string> Names(VIBDatabase& database, VIBTransaction& transaction, const char* sql)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, sql, {}, rows);
    std::set<std::string> names;
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
        names.insert(WStringToString(rows.GetField(i, 0).GetText(std::locale::classic())));
    return names;
}

std::wstring Joined(const std::vector<std::string>& names)
{
    std::wstring text;
    for (const std::string& name : names)
        text += (text.empty() ? L"" : L", ") + StringToWString(name);
    return text;
}

// The statements that add what is missing, as sql/create.sql has it.
std::vector<std::string> Statements(const VEkasuiStructureGap& gap)
{
    std::vector<std::string> statements;
    for (const std::string& table : gap.roadColumns)
        statements.push_back("ALTER TABLE " + table + " ADD " + EkasuiRoadColumn + " BIGINT, ADD FOREIGN KEY (" +
                             EkasuiRoadColumn + ") REFERENCES adm_road (id) ON DELETE SET NULL");
    for (const std::string& table : gap.sourceIndexes)
        statements.push_back("CREATE INDEX " + SourceIndexName(table) + " ON " + table + " (bpd_id)");
    return statements;
}

// What the gap leaves the import: the files of the tables without the road column are not imported.
std::wstring Missing(const VEkasuiStructureGap& gap)
{
    std::wstring text;
    if (!gap.roadColumns.empty())
        text += L" Нет столбца " + StringToWString(EkasuiRoadColumn) + L" в таблицах: " + Joined(gap.roadColumns) +
                L"; их файлы не импортируются.";
    if (!gap.sourceIndexes.empty())
        text +=
            (boost::wformat(L" Нет индексов bpd_id: %d; обновление идёт медленнее.") % gap.sourceIndexes.size()).str();
    return text;
}

// The line of a bring-up that failed, while the error is handled.
std::wstring NotBroughtUp(const VEkasuiStructureGap& gap)
{
    const std::wstring line =
        L"Структура БД для импорта ЕКАСУИ не дополнена: " + EkasuiStructureRefusal() + L"." + Missing(gap);
    VLogStream(LogLevelError) << line;
    return line;
}

std::wstring Added(const VEkasuiStructureGap& gap)
{
    std::wstring text = L"Структура БД дополнена для импорта ЕКАСУИ:";
    if (!gap.roadColumns.empty())
        text += L" столбец " + StringToWString(EkasuiRoadColumn) + L" в таблицах " + Joined(gap.roadColumns) + L";";
    text += (boost::wformat(L" индексов bpd_id: %d.") % gap.sourceIndexes.size()).str();
    return text;
}

// The names as a list of SQL literals in upper case, as the system tables hold them (the suite's own names, no
// outside text).
std::string Literals(const std::vector<std::string>& names, const std::function<std::string(const std::string&)>& as)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "'" : ", '") + boost::to_upper_copy(as(name)) + "'";
    return list;
}

std::string Same(const std::string& name)
{
    return name;
}

// The tables of the list that have the road column, upper case.
std::set<std::string> MarkedOf(VIBDatabase& database, VIBTransaction& transaction,
                               const std::vector<std::string>& tables)
{
    return Names(database, transaction,
                 ("select trim(rdb$relation_name) from rdb$relation_fields where rdb$field_name = 'EKASUI_ROAD_ID' "
                  "and rdb$relation_name in (" +
                  Literals(tables, Same) + ")")
                     .c_str());
}

// The tables of the list that lack the road column, in the list's order.
std::vector<std::string> WithoutRoadColumn(VIBDatabase& database, VIBTransaction& transaction,
                                           const std::vector<std::string>& tables)
{
    const std::set<std::string> marked = MarkedOf(database, transaction, tables);
    std::vector<std::string> lacking;
    for (const std::string& table : tables)
        if (!marked.contains(boost::to_upper_copy(table)))
            lacking.push_back(table);
    return lacking;
}

// Whether every road column and source id index is there, counted in one row: the names are read only when some
// are missing.
bool StructureWhole(VIBDatabase& database, VIBTransaction& transaction)
{
    return NothingToBringUp(database, transaction, {EkasuiImportStructureLook()});
}

// Every table that must have the road column, known to have it.
void AllMarked(std::set<std::string>& marked)
{
    for (const std::string& table : EkasuiRoadColumnTables())
        marked.insert(boost::to_upper_copy(table));
}
} // namespace

VStructureLook EkasuiImportStructureLook()
{
    const std::vector<std::string>& marked = EkasuiRoadColumnTables();
    const std::vector<std::string>& indexed = EkasuiSourceIdTables();
    return {"from rdb$database where (select count(*) from rdb$relation_fields where rdb$field_name = "
            "'EKASUI_ROAD_ID' and rdb$relation_name in (" +
                Literals(marked, Same) + ")) <> " + std::to_string(marked.size()) +
                " or (select count(*) from rdb$indices where rdb$index_name in (" +
                Literals(indexed, SourceIndexName) + ")) <> " + std::to_string(indexed.size()),
            {}};
}

bool EkasuiImportStructureBroughtUp(VIBDatabase& database, VIBTransaction& transaction,
                                    const std::vector<VStructureLook>& others, const std::vector<std::string>& written,
                                    std::set<std::string>& marked)
{
    std::vector<VStructureLook> looks{EkasuiImportStructureLook()};
    looks.insert(looks.end(), others.begin(), others.end());
    const std::vector<VStructureLook> unmarked = EkasuiUnmarkedRoadRowsLooks(written);
    looks.insert(looks.end(), unmarked.begin(), unmarked.end());
    // The rows left without their road counted in the same query: one the server refuses to compile, where a table
    // lacks the road column, leaves the structure to be brought up, which looks at it again.
    try
    {
        if (!NothingToBringUp(database, transaction, looks))
            return false;
    }
    catch (...)
    {
        if (database.IsLost())
            throw;
        return false;
    }
    AllMarked(marked);
    return true;
}

VEkasuiStructureGap FindEkasuiStructureGap(VIBDatabase& database, VIBTransaction& transaction)
{
    VEkasuiStructureGap gap;
    if (StructureWhole(database, transaction))
        return gap;
    // The names of the source id indexes alone, not the whole database's.
    const std::set<std::string> indexes =
        Names(database, transaction,
              "select trim(rdb$index_name) from rdb$indices where trim(rdb$index_name) like 'IDX\\_%\\_BPD' "
              "escape '\\'");
    gap.roadColumns = WithoutRoadColumn(database, transaction, EkasuiRoadColumnTables());
    for (const std::string& table : EkasuiSourceIdTables())
        if (!indexes.contains(SourceIndexName(table)))
            gap.sourceIndexes.push_back(table);
    return gap;
}

std::wstring BringUpEkasuiImportStructure(VIBDatabase& database)
{
    std::set<std::string> marked;
    return BringUpEkasuiImportStructure(database, marked);
}

std::wstring BringUpEkasuiImportStructure(VIBDatabase& database, std::set<std::string>& marked)
{
    const auto allMarked = [&marked] { AllMarked(marked); };
    // The structure found whole, here or by the transaction that would change it: the look goes on to the marking,
    // which ends its transaction.
    const auto whole = [&](VIBTransaction& look, VIBTransactionGuard& scope)
    {
        allMarked();
        scope.Disarm();
        // The rows that an earlier run left without a road are told once some of them are marked.
        const VEkasuiRoadMarks marks = MarkEkasuiRoadRows(database, look);
        if (marks.marked == 0 && marks.failure.empty())
            return std::wstring();
        const std::wstring line = EkasuiRoadMarksText(marks);
        VLogStream(marks.failure.empty() ? LogLevelInfo : LogLevelError) << line;
        return line;
    };
    {
        // Looked at first read-only, as every import but the first on a database of the last release finds it whole:
        // a look whose end waits for no write of the server's disk.
        VIBTransaction look;
        database.StartReadOnlyTransaction(look);
        VIBTransactionGuard scope(database, look);
        if (FindEkasuiStructureGap(database, look).Empty())
            return whole(look, scope);
    }
    VIBTransaction transaction;
    database.StartTransactionWaitingAtMost(transaction, EkasuiStructureLockWaitSeconds);
    VIBTransactionGuard scope(database, transaction);
    // Looked at again in the transaction that changes it: another program may have brought it up meanwhile.
    const VEkasuiStructureGap gap = FindEkasuiStructureGap(database, transaction);
    if (gap.Empty())
        return whole(transaction, scope);
    // The server makes the changes of the statements at the commit, all of them or none.
    try
    {
        for (const std::string& statement : Statements(gap))
            database.ExecuteImmediate(transaction, statement.c_str());
        scope.Commit();
    }
    catch (...)
    {
        return NotBroughtUp(gap);
    }
    allMarked();
    // The new columns can be used now that they are committed.
    const VEkasuiRoadMarks marks = MarkEkasuiRoadRows(database);
    const std::wstring told = EkasuiRoadMarksText(marks);
    const std::wstring line = told.empty() ? Added(gap) : Added(gap) + L" " + told;
    VLogStream(marks.failure.empty() ? LogLevelInfo : LogLevelError) << line;
    return line;
}

std::string TableWithoutRoadColumn(VIBDatabase& database, VIBTransaction& transaction,
                                   const std::vector<std::string>& tables, std::set<std::string>& marked)
{
    // Only the tables asked about and among them those that must have the column and are not known to.
    std::vector<std::string> asked;
    for (const std::string& table : tables)
        if (const std::string lower = boost::to_lower_copy(table);
            IsEkasuiRoadColumnTable(lower) && !marked.contains(boost::to_upper_copy(lower)))
            asked.push_back(lower);
    if (asked.empty())
        return {};
    const std::vector<std::string> missing = WithoutRoadColumn(database, transaction, asked);
    for (const std::string& table : asked)
        if (std::find(missing.begin(), missing.end(), table) == missing.end())
            marked.insert(boost::to_upper_copy(table));
    return missing.empty() ? std::string() : missing.front();
}
