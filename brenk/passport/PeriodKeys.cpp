#include "brenk/passport/PeriodKeys.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/format.hpp>

#include <locale>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// How long the bring-up waits for a row that another program's import holds.
constexpr unsigned char KeyLockWaitSeconds = 10;
// How often the bring-up is tried before it tells why it could not be.
constexpr int KeyAttempts = 3;

std::string Text(const VIBDataHandlerParameter& rows, std::size_t row, std::size_t column)
{
    return WStringToString(rows.GetField(row, column).GetText(std::locale::classic()));
}

// The period tables that the earlier releases made without their unique key; every other one had it from the
// first, and a table of the user's own, however named, is never touched.
const char* const KeyedLater[] = {"APR_RAILS_BRACE_PERIOD", "APR_CHAM_JOINT_PERIOD", "APR_RFID_PERIOD",
                                  "APR_DEFORM_SUBGRADE_PERIOD", "APR_TRAFFIC_PERIOD", "APR_POINT_TO_OBJECT_PERIOD"};

// Those of them without a unique key that begins with ADM_WAY_ID and holds START_DATE, in their order above: one
// query for all of them, as every import asks this before it starts.
std::vector<std::string> TablesWithoutKey(VIBDatabase& database, VIBTransaction& transaction)
{
    const VStructureLook look = PeriodKeysLook();
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction, "select trim(r.rdb$relation_name) " + look.rows, look.params, rows);
    std::set<std::string> found;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        found.insert(Text(rows, row, 0));
    std::vector<std::string> tables;
    for (const char* table : KeyedLater)
        if (found.count(table) != 0)
            tables.emplace_back(table);
    return tables;
}

// The tables and columns whose foreign keys refer to the table.
std::vector<std::pair<std::string, std::string>> Referring(VIBDatabase& database, VIBTransaction& transaction,
                                                           const std::string& table)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(
        transaction,
        "select trim(c.rdb$relation_name), trim(s.rdb$field_name) from rdb$relation_constraints c join "
        "rdb$ref_constraints f on f.rdb$constraint_name = c.rdb$constraint_name join rdb$relation_constraints p on "
        "p.rdb$constraint_name = f.rdb$const_name_uq join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
        "where c.rdb$constraint_type = 'FOREIGN KEY' and p.rdb$relation_name = ?",
        {MakeTextParam(StringToWString(table))}, rows);
    std::vector<std::pair<std::string, std::string>> referring;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        referring.emplace_back(Text(rows, row, 0), Text(rows, row, 1));
    return referring;
}

// The periods of the table that another period of the same way and start precedes by its id, merged into the first
// of them; how many went.
std::int64_t MergeDuplicates(VIBDatabase& database, VIBTransaction& transaction, const std::string& table)
{
    // The first period of a duplicate's way and start.
    const std::string first = "(select min(k.id) from " + table + " k join " + table +
                              " d on d.adm_way_id = k.adm_way_id and d.start_date = k.start_date where d.id = ";
    const std::string duplicate = "exists (select 1 from " + table + " k join " + table +
                                  " d on d.adm_way_id = k.adm_way_id and d.start_date = k.start_date and k.id < d.id "
                                  "where d.id = ";
    const auto referring = Referring(database, transaction, table);
    // The first period takes the end of the one that has rows under it, the latest of them (an open one before any
    // that ends): the period that the users' rows show, never the end of an empty twin.
    std::string hasRows = "0 = 1";
    for (const auto& [child, column] : referring)
        hasRows += " or exists (select 1 from " + child + " r where r." + column + " = s.id)";
    database.ExecuteImmediate(
        transaction, ("update " + table + " p set p.end_date = (select first 1 s.end_date from " + table +
                      " s where s.adm_way_id = p.adm_way_id and s.start_date = p.start_date order by case when " +
                      hasRows + " then 0 else 1 end, coalesce(s.end_date, date '9999-12-31') desc) where not " +
                      duplicate + "p.id) and exists (select 1 from " + table +
                      " s where s.adm_way_id = p.adm_way_id and s.start_date = p.start_date and s.id <> p.id)")
                         .c_str());
    for (const auto& [child, column] : referring)
        database.ExecuteImmediate(transaction, ("update " + child + " c set c." + column + " = " + first + "c." +
                                                column + ") where " + duplicate + "c." + column + ")")
                                                   .c_str());
    VIBDataHandlerParameter count;
    database.QueryWithParams(transaction,
                             ("select count(*) from " + table + " p where " + duplicate + "p.id)").c_str(), {},
                             count);
    const std::int64_t gone = count.GetField(0, 0).GetInt();
    if (gone != 0)
        database.ExecuteImmediate(transaction,
                                  ("delete from " + table + " p where " + duplicate + "p.id)").c_str());
    return gone;
}

// Read in a transaction of its own.
std::vector<std::string> TablesWithoutKey(VIBDatabase& database)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard scope(database, transaction);
    std::vector<std::string> tables = TablesWithoutKey(database, transaction);
    scope.Commit();
    return tables;
}

// Whether another program that brings the database up at the same time added every key meanwhile.
bool KeyedMeanwhile(VIBDatabase& database)
{
    try
    {
        return TablesWithoutKey(database).empty();
    }
    catch (...)
    {
        return false;
    }
}

std::wstring Joined(const std::vector<std::string>& names)
{
    std::wstring text;
    for (const std::string& name : names)
        text += (text.empty() ? L"" : L", ") + StringToWString(name);
    return text;
}

// Merges the duplicate periods of the tables, then adds their keys, each in a transaction of its own; the periods
// merged are added to merged once committed.
void MergeAndAddKeys(VIBDatabase& database, const std::vector<std::string>& tables, std::int64_t& merged)
{
    VIBTransaction transaction;
    database.StartTransactionWaitingAtMost(transaction, KeyLockWaitSeconds);
    VIBTransactionGuard scope(database, transaction);
    std::int64_t merging = 0;
    for (const std::string& table : tables)
        merging += MergeDuplicates(database, transaction, table);
    scope.Commit();
    // Merged once committed: a merge refused at any table is undone whole.
    merged += merging;
    // The server adds each key at the commit, all of them or none.
    database.StartTransactionWaitingAtMost(transaction, KeyLockWaitSeconds);
    VIBTransactionGuard keys(database, transaction);
    for (const std::string& table : tables)
        database.ExecuteImmediate(transaction, ("alter table " + table + " add constraint UNQ_" + table +
                                                " unique (adm_way_id, start_date)")
                                                   .c_str());
    keys.Commit();
}
} // namespace

VStructureLook PeriodKeysLook()
{
    VStructureLook look;
    std::string names;
    for (const char* table : KeyedLater)
    {
        names += names.empty() ? "?" : ", ?";
        look.params.push_back(MakeTextParam(StringToWString(table)));
    }
    look.rows = "from rdb$relations r where r.rdb$relation_name in (" + names +
                ") and not exists (select 1 from rdb$relation_constraints c join rdb$index_segments w on "
                "w.rdb$index_name = c.rdb$index_name and w.rdb$field_name = 'ADM_WAY_ID' and w.rdb$field_position = 0 "
                "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name and s.rdb$field_name = 'START_DATE' "
                "where c.rdb$relation_name = r.rdb$relation_name and c.rdb$constraint_type = 'UNIQUE')";
    return look;
}

std::wstring BringUpPeriodKeys(VIBDatabase& database)
{
    const std::vector<std::string> tables = TablesWithoutKey(database);
    if (tables.empty())
        return {};
    std::int64_t merged = 0;
    std::wstring why;
    // Another program that brings the database up at the same time may refuse this one's keys while its own commit
    // is on its way: the bring-up is tried again, unless it finds the keys there.
    for (int attempt = 0; attempt < KeyAttempts; ++attempt)
    {
        try
        {
            MergeAndAddKeys(database, tables, merged);
            const std::wstring line = (boost::wformat(L"Структура БД дополнена ключами периодов в таблицах %s; "
                                                      L"объединено повторных периодов пути: %d") %
                                       Joined(tables) % merged)
                                          .str();
            VLogStream(LogLevelInfo) << line;
            return line;
        }
        catch (...)
        {
            why = CurrentErrorText(VErrorText::FullText);
        }
        if (KeyedMeanwhile(database))
        {
            const std::wstring line = L"Структура БД дополнена ключами периодов в таблицах " + Joined(tables) +
                                      L" другой программой во время этого импорта";
            VLogStream(LogLevelInfo) << line << L" (" << why << L")";
            return line;
        }
    }
    const std::wstring line = (boost::wformat(L"Структура БД не дополнена ключами периодов (таблицы %s): %s. "
                                              L"Объединено повторных периодов: %d") %
                               Joined(tables) % why % merged)
                                  .str();
    VLogStream(LogLevelError) << line;
    return line;
}
