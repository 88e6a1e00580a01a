/*
 * Brings the rows that an export file holds for one way into a data table under the way's current
 * period, leaving equal stored rows alone. LoadGorsExportTable finds the period, ForEachWayRow
 * hands over the way's rows, ReadGorsExportRow turns them into typed values and VGorsTableSync
 * compares these with the stored rows. The sync first collects: Take and the KeepStored methods
 * note ids to keep and rows to insert, and the table changes only in Finish, which therefore comes
 * last. The loader remembers found ways and read files, so later tables and ways of a run reuse
 * them.
 */
#include "brenk/gors/export/VGorsExportLoader.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/PassportDate.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/VGorsXmlReader.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatementBatch.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <locale>
#include <sstream>
#include <utility>

namespace
{
// Kept ids per NOT IN group of a delete.
constexpr std::size_t IdsPerGroup = 1499;

// The same separator is written out in WaysOfKey and in the keys that the dialog builds; the three
// have to agree, or no way is found by its key.
const wchar_t WaySeparator[] = L" - ";

// Not for the empty value: std::get would throw std::bad_variant_access. Callers write null into
// the statement text instead.
VIBField Param(const VGorsValue& value)
{
    VIBField field;
    if (const auto* number = std::get_if<std::int64_t>(&value))
        field.Assign(SQL_INT64, number, 0);
    else if (const auto* real = std::get_if<double>(&value))
        field.Assign(SQL_DOUBLE, real, 0);
    else
        field = MakeTextParam(std::get<std::wstring>(value));
    return field;
}

std::wstring ValueText(const VGorsValue& value)
{
    if (std::holds_alternative<std::monostate>(value))
        return L"NULL";
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return std::to_wstring(*number);
    if (const auto* real = std::get_if<double>(&value))
    {
        // The classic locale keeps the decimal point and adds no digit grouping; 17 digits tell
        // any two doubles apart, so 0.1 is shown as 0.10000000000000001.
        std::wostringstream text;
        text.imbue(std::locale::classic());
        text.precision(17);
        text << *real;
        return text.str();
    }
    return L"'" + std::get<std::wstring>(value) + L"'";
}

// A statement for the log: its text and its values.
std::wstring StatementText(const std::string& sql, const std::vector<VGorsValue>& values)
{
    std::wstring text = StringToWString(sql) + L" [";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i == 0 ? L"" : L", ") + ValueText(values[i]);
    return text + L"]";
}

std::wstring ErrorText(const std::exception_ptr& error)
{
    // CurrentErrorText takes no exception as an argument, so the held one is thrown again to make
    // it the current one.
    try
    {
        std::rethrow_exception(error);
    }
    catch (...)
    {
        return CurrentErrorText(VErrorText::FullText);
    }
}

// The first column of the query has to be a whole number; the ids come back in the order the query
// gives them.
std::vector<std::int64_t> Ids(VIBDatabase& database, VIBTransaction& transaction, const std::string& sql,
                              const std::vector<VIBField>& params)
{
    // The lookups come once per row of an export: each text is prepared once in the transaction.
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction, sql, params, rows);
    std::vector<std::int64_t> ids;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        ids.push_back(rows.GetField(row, 0).GetInt());
    return ids;
}

// Comparing the joined text can find more than one way: direction "A - B" with way "C" and
// direction "A" with way "B - C" both read "A - B - C". All matches are returned so that the
// caller can see this.
const char WaysOfKey[] = "select w.id from adm_way w join adm_direction d on d.id = w.adm_direction_id "
                         "where d.code || ' - ' || w.code = ? order by w.id";
} // namespace

VGorsExportLoader::VGorsExportLoader(std::wstring folder, boost::shared_ptr<VIBDatabase> database,
                                     std::shared_ptr<VIBTransaction> transaction,
                                     std::map<std::wstring, std::wstring> directionNames, VProgressInterface* progress)
    : folder(std::move(folder)), database(std::move(database)), transaction(std::move(transaction)),
      directionNames(std::move(directionNames)), stop(progress)
{
}

std::wstring VGorsExportLoader::FilePath(const std::wstring& name) const
{
    return platform::ToWide(platform::ToPath(folder) / platform::ToPath(name));
}

bool VGorsExportLoader::HasFile(const std::wstring& name) const
{
    // With an error code the check answers false for a path that cannot be examined, where the
    // other overload would throw.
    std::error_code error;
    return std::filesystem::is_regular_file(platform::ToPath(FilePath(name)), error);
}

std::optional<std::int64_t> VGorsExportLoader::FindOrCreateWay(const std::wstring& wayKey)
{
    const VWay* way = FindOrCreateWayCodes(wayKey);
    return way ? std::optional(way->id) : std::nullopt;
}

const VGorsExportLoader::VWay* VGorsExportLoader::FindOrCreateWayCodes(const std::wstring& wayKey)
{
    // Only found ways are remembered. One that could not be found or made is looked up again, and
    // logged again, by the next table that asks for it.
    if (const auto had = ways.find(wayKey); had != ways.end())
        return &had->second;
    const auto id = FindOrCreateWayId(wayKey);
    if (!id)
        return nullptr;
    // The period lookup takes the way by its codes as the database holds them.
    VIBDataHandlerParameter codes;
    database->QueryCachedWithParams(*transaction,
                                    "select d.code, w.code from adm_way w join adm_direction d on d.id = "
                                    "w.adm_direction_id where w.id = ?",
                                    {MakeInt64Param(*id)}, codes);
    return &ways.emplace(wayKey, VWay{*id, ReadText(codes, 0, 0), ReadText(codes, 0, 1)}).first->second;
}

// Looks for the way by its whole key first and creates something only when there is none: the
// direction if its code is missing too, then the way. More than one match is refused, as the data
// could land under the wrong way.
std::optional<std::int64_t> VGorsExportLoader::FindOrCreateWayId(const std::wstring& wayKey)
{
    const auto found = Ids(*database, *transaction, WaysOfKey, {MakeTextParam(wayKey)});
    if (found.size() > 1)
    {
        VLogStream(LogLevelError) << L"Путь \"" << wayKey << L"\" не однозначен: в БД " << found.size()
                                  << L" путей с таким направлением и номером.";
        return std::nullopt;
    }
    if (found.size() == 1)
        return found.front();
    // The first separator splits the key: "12 - 1" gives direction "12" and way "1". A way code
    // may thus contain the separator itself, while a direction code may not.
    const auto separator = wayKey.find(WaySeparator);
    if (separator == std::wstring::npos)
    {
        VLogStream(LogLevelError) << L"Неверное обозначение пути \"" << wayKey << L"\".";
        return std::nullopt;
    }
    const std::wstring directionCode = wayKey.substr(0, separator);
    const std::wstring wayCode = wayKey.substr(separator + std::wstring(WaySeparator).size());
    const char directionOfCode[] = "select id from adm_direction where code = ?";
    auto direction = Ids(*database, *transaction, directionOfCode, {MakeTextParam(directionCode)});
    if (direction.empty())
    {
        // A new direction needs a name, and the key has none, so it comes from the map handed to
        // the constructor. Without it nothing is created and the way is not loaded.
        const auto name = directionNames.find(wayKey);
        if (name == directionNames.end() || name->second.empty())
        {
            VLogStream(LogLevelError) << (boost::wformat(L"ADM_DIRECTION.CODE \"%s\" не существует. Создать "
                                                         L"невозможно - нет имени в БД ГОР-С.") %
                                          directionCode)
                                             .str();
            return std::nullopt;
        }
        // A direction or a way that another program made meanwhile is read again.
        InsertUnlessMadeMeanwhile(
            *database, *transaction, {"adm_direction", {"code"}},
            [&]
            {
                database->ExecuteSqlWithParams(*transaction, "insert into adm_direction (code, name) values (?, ?)",
                                               {MakeTextParam(directionCode), MakeTextParam(name->second)});
            },
            L"Направление " + directionCode);
        // The insert gives no id back, and the row may be another program's, so the id is read by
        // the code. No row means that this transaction does not see it, and the way is given up
        // for now.
        direction = Ids(*database, *transaction, directionOfCode, {MakeTextParam(directionCode)});
        if (direction.empty())
            return std::nullopt;
        VLogStream(LogLevelDebug) << (boost::wformat(L"Создано новое направление: id = '%s', code = '%s', name = "
                                                     L"'%s'.") %
                                      direction.at(0) % directionCode % name->second)
                                         .str();
    }
    InsertUnlessMadeMeanwhile(
        *database, *transaction, {"adm_way", {"adm_direction_id", "code"}},
        [&]
        {
            database->ExecuteSqlWithParams(*transaction, "insert into adm_way (code, adm_direction_id) values (?, ?)",
                                           {MakeTextParam(wayCode), MakeInt64Param(direction.at(0))});
        },
        L"Путь " + wayKey);
    // The same query as at the start, so that a way made here is held to the same rule of one
    // match per key.
    const auto made = Ids(*database, *transaction, WaysOfKey, {MakeTextParam(wayKey)});
    // Another program's way, which the log told, is this one's once this transaction sees it.
    if (made.empty())
        return std::nullopt;
    if (made.size() != 1)
    {
        VLogStream(LogLevelError) << L"Путь \"" << wayKey << L"\" не однозначен: в БД " << made.size()
                                  << L" путей с таким направлением и номером.";
        return std::nullopt;
    }
    return made.front();
}

// Without a value there is nothing to load into, and callers leave the table as it is. Of the
// reasons for that, just several current periods are logged here.
std::optional<std::int64_t> VGorsExportLoader::FindOrCreateCurrentPeriod(const std::wstring& wayKey,
                                                                         const std::string& periodTable)
{
    const VWay* way = FindOrCreateWayCodes(wayKey);
    if (!way)
        return std::nullopt;
    // Keyed by the codes read from the database and not by wayKey, so that the entry agrees with
    // the two codes passed to the lookup below.
    const VWayTable wayTable{{way->directionCode + WaySeparator + way->wayCode, static_cast<std::int32_t>(way->id)}};
    const VPeriodTable table{std::string(), periodTable, std::nullopt};
    const VPeriodLookup period =
        FindCurrentPeriod(*database, *transaction, wayTable, table, way->directionCode, way->wayCode);
    if (period.answer == VPeriodAnswer::Found)
        return period.id;
    if (period.answer == VPeriodAnswer::Conflict)
        VLogStream(LogLevelError) << L"У пути \"" << wayKey << L"\" несколько текущих периодов в таблице "
                                  << StringToWString(table.periodTable) << L": данные не загружены.";
    return std::nullopt;
}

// Two rows are equal when their matchColumns are. The insertOnlyColumns are written with a new row
// but not compared, so a difference in them alone leaves the stored row as it was. The column that
// links a row to its period is the period table's name with "_id" added.
VGorsTableSync::VGorsTableSync(const VGorsExportLoader& loader, const std::string& dataTable,
                               const std::string& periodTable, std::int64_t periodId,
                               std::vector<std::string> matchColumns, std::vector<std::string> insertOnlyColumns)
    : loader(loader), table(dataTable), periodColumn(periodTable + "_id"), periodId(periodId),
      matchColumns(std::move(matchColumns)), insertOnlyColumns(std::move(insertOnlyColumns))
{
}

// Values go with columns by index. The text is handed out through sql while it is built, so that
// Take can log it even when the query throws.
std::vector<std::int64_t> VGorsTableSync::StoredAt(const std::vector<std::string>& columns,
                                                   const std::vector<VGorsValue>& values, std::string& sql) const
{
    sql = "select id from " + table + " where " + periodColumn + " = ?";
    std::vector<VIBField> params{MakeInt64Param(periodId)};
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        // In SQL a comparison with null by "=" is not true for any row, so an empty value needs
        // its own condition and takes no parameter.
        if (std::holds_alternative<std::monostate>(values[i]))
        {
            sql += " and " + columns[i] + " is null";
            continue;
        }
        sql += " and " + columns[i] + " = ?";
        params.push_back(Param(values[i]));
    }
    sql += " order by id";
    return Ids(loader.Database(), loader.Transaction(), sql, params);
}

namespace
{
std::wstring WithoutTrailingBlanks(std::wstring text)
{
    // Trailing blanks do not count when SQL compares texts, so "A1  " and "A1" both give "TA1".
    // For a text of blanks alone the search gives npos, npos + 1 is 0, and the whole text is
    // erased, leaving "T".
    text.erase(text.find_last_not_of(L' ') + 1);
    return L"T" + text;
}

std::wstring NumberKey(double value)
{
    // A whole double shares its key with the integer: 5.0 gives "I5". The bound lies below 2 to
    // the power of 53, up to which a double holds whole numbers exactly, so the cast loses
    // nothing. Infinities and NaN fail the first test.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return L"I" + std::to_wstring(static_cast<std::int64_t>(value));
    std::wostringstream out;
    // Hexadecimal digits give the exact binary value, so two different doubles do not fall
    // together through rounding.
    out << std::hexfloat << value;
    return L"D" + out.str();
}

using VColumnKind = VGorsTableSync::VColumnKind;

// The key of a stored value and the kind of its column; none for a column that is neither a number, a text nor a
// date.
std::optional<std::wstring> StoredKey(const VIBField& field, VColumnKind& kind)
{
    // The lowest bit of an SQL type code says that the column may be null; without it one
    // comparison per type is enough.
    const int type = field.GetType() & ~1;
    // The kind is set before the null test, so that a column is known as text or date even when
    // the row at hand holds null in it.
    kind = type == SQL_TEXT || type == SQL_VARYING ? VColumnKind::Text
           : type == SQL_TYPE_DATE                 ? VColumnKind::Date
                                                   : VColumnKind::Number;
    if (field.IsNull())
        return std::wstring(L"N");
    if (kind == VColumnKind::Text)
        return WithoutTrailingBlanks(field.GetText(std::locale::classic()));
    if (kind == VColumnKind::Date)
    {
        // The date is stored as a day number, and copying its bytes makes no demand on the
        // alignment of the buffer.
        ISC_DATE day = 0;
        std::memcpy(&day, field.Entry().sqldata, sizeof day);
        return L"Y" + std::to_wstring(day);
    }
    // Whole numbers are read without passing through double, which would round large ones. A
    // column with decimal places takes the branch below, where a stored 3.00 still becomes "I3".
    if ((type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && field.Entry().sqlscale == 0)
        return L"I" + std::to_wstring(field.GetInt());
    if (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64 || type == SQL_FLOAT || type == SQL_DOUBLE ||
        type == SQL_D_FLOAT)
        return NumberKey(field.GetDouble());
    return std::nullopt;
}

// The day of a date written YYYY-MM-DD, which the server reads as that day.
std::optional<ISC_DATE> IsoDay(const std::wstring& text)
{
    // The form is tested before the conversion: "01.02.2020" has ten characters as well, but no
    // hyphen in the fifth place, so it gets no key here and is left to the server's reading.
    if (text.size() != 10 || text[4] != L'-' || text[7] != L'-')
        return std::nullopt;
    for (const std::size_t digit : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[digit] < L'0' || text[digit] > L'9')
            return std::nullopt;
    ISC_DATE day = 0;
    if (!TextToSqlDate(text, day))
        return std::nullopt;
    return day;
}

// The key of a taken value for a column of the kind; "X", which no stored value has, for a value that a number or
// text column could only meet through a conversion of the server; none for a date that only the server can read.
std::optional<std::wstring> TakenKey(const VGorsValue& value, VColumnKind kind)
{
    // The same key as a stored null, so null matches null, as in the "is null" condition of
    // StoredAt.
    if (std::holds_alternative<std::monostate>(value))
        return std::wstring(L"N");
    if (kind == VColumnKind::Date)
    {
        // A number for a date column gives no key either, and Take then asks the server.
        const auto* text = std::get_if<std::wstring>(&value);
        const auto day = text ? IsoDay(*text) : std::nullopt;
        if (!day)
            return std::nullopt;
        return L"Y" + std::to_wstring(*day);
    }
    // A whole number meets a text column by its digits: 12 gives "T12", the key of the stored text
    // "12", whereas for a number column it gives "I12".
    const bool text = kind == VColumnKind::Text;
    if (const auto* whole = std::get_if<std::int64_t>(&value))
        return text ? L"T" + std::to_wstring(*whole) : L"I" + std::to_wstring(*whole);
    if (const auto* real = std::get_if<double>(&value))
        return text ? L"X" : NumberKey(*real);
    return text ? WithoutTrailingBlanks(std::get<std::wstring>(value)) : L"X";
}
} // namespace

void VGorsTableSync::ReadStoredRows()
{
    // Set before the query and not yet usable: each early return below leaves it so, and Take then
    // works through queries per row without trying this read again.
    stored = VStoredRows{};
    std::string sql = "select id";
    for (const std::string& column : matchColumns)
        sql += ", " + column;
    sql += " from " + table + " where " + periodColumn + " = ? order by id";
    VIBDataHandlerParameter rows;
    try
    {
        // One text per table: prepared once for every way of the run.
        loader.Database().QueryCachedWithParams(loader.Transaction(), sql, {MakeInt64Param(periodId)}, rows);
    }
    catch (...)
    {
        // The queries of each row report what failed.
        return;
    }
    // In an empty table the kinds stay Number. Nothing depends on that, as there are no ids to
    // find and each taken row becomes an insert.
    stored->kinds.assign(matchColumns.size(), VColumnKind::Number);
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        std::vector<std::wstring> key;
        for (std::size_t column = 0; column < matchColumns.size(); ++column)
        {
            // Column 0 is the id, hence the shift by one. A single value without a key gives up
            // the whole comparison in memory, because a table known in part would make stored rows
            // look absent.
            const auto value = StoredKey(rows.GetField(row, column + 1), stored->kinds[column]);
            if (!value)
                return;
            key.push_back(*value);
        }
        // Equal rows share one key, with their ids in ascending order.
        stored->ids[key].push_back(rows.GetField(row, 0).GetInt());
    }
    // Filled in once all rows have their keys; Finish compares this count with the number of kept
    // ids.
    stored->count = rows.GetRowCount();
    stored->usable = true;
}

// Valid after ReadStoredRows, which sets the kinds, and for at most as many values as there are
// match columns. One value without a key sends just this row to the server.
std::optional<std::vector<std::wstring>> VGorsTableSync::TakenKeys(const std::vector<VGorsValue>& match) const
{
    std::vector<std::wstring> key;
    for (std::size_t column = 0; column < match.size(); ++column)
    {
        auto value = TakenKey(match[column], stored->kinds[column]);
        if (!value)
            return std::nullopt;
        key.push_back(std::move(*value));
    }
    return key;
}

// Gives false when the lookup failed and the row was logged and left out, otherwise true, whether
// a stored row was kept or a new one queued.
bool VGorsTableSync::Take(const std::vector<VGorsValue>& match, const std::vector<VGorsValue>& insertOnly)
{
    if (!stored)
        ReadStoredRows();
    std::string sql;
    try
    {
        if (const auto key = stored->usable ? TakenKeys(match) : std::nullopt)
        {
            // A stored row answers for one taken row only, which insert().second ensures. With
            // equal rows 7 and 9 stored and three such rows taken, the first keeps 7, the second
            // keeps 9 and the third is inserted.
            if (const auto found = stored->ids.find(*key); found != stored->ids.end())
                for (const std::int64_t id : found->second)
                    if (kept.insert(id).second)
                        return true;
        }
        else
            for (const std::int64_t id : StoredAt(matchColumns, match, sql))
                if (kept.insert(id).second)
                    return true;
    }
    catch (...)
    {
        VLogStream(LogLevelError) << (boost::wformat(L"ERROR: bad sql_sel. Query=\"%s\"; Err=\"%s\"") %
                                      StatementText(sql, match) % CurrentErrorText(VErrorText::FullText))
                                         .str();
        return false;
    }
    // Match values first, then the insert-only ones: Finish lists the column names in the same
    // order.
    std::vector<VGorsValue> row = match;
    row.insert(row.end(), insertOnly.begin(), insertOnly.end());
    inserts.push_back(std::move(row));
    return true;
}

// The columns may be fewer than the match columns, so that a whole place is kept whatever else its
// rows hold. Ids kept here count as used, and a later Take does not claim them.
void VGorsTableSync::KeepStoredAt(const std::vector<std::string>& columns, const std::vector<VGorsValue>& values)
{
    std::string sql;
    for (const std::int64_t id : StoredAt(columns, values, sql))
        kept.insert(id);
}

void VGorsTableSync::KeepStoredWhere(const std::string& condition)
{
    // The brackets around the condition keep an "or" inside it from reaching rows of other
    // periods.
    for (const std::int64_t id :
         Ids(loader.Database(), loader.Transaction(),
             "select id from " + table + " where " + periodColumn + " = ? and (" + condition + ")",
             {MakeInt64Param(periodId)}))
        kept.insert(id);
}

void VGorsTableSync::Finish()
{
    // With nothing kept the statement stays like this and clears the period's rows.
    std::string sql = "delete from " + table + " where " + periodColumn + " = ?";
    if (!kept.empty())
    {
        sql += " and (id not in (";
        std::size_t inGroup = 0;
        for (const std::int64_t id : kept)
        {
            // The server limits the length of one list, so the ids are split: 1500 kept ids make a
            // list of 1499 and a second with one. The lists are joined by "and", since a row to be
            // deleted must be in none of them.
            if (inGroup == IdsPerGroup)
            {
                sql += ") and id not in (";
                inGroup = 0;
            }
            sql += (inGroup == 0 ? "" : ", ") + std::to_string(id);
            ++inGroup;
        }
        sql += "))";
    }
    // The delete and the inserts under a savepoint, when they replace rows: when the database refuses a row, the
    // table of the way keeps what it held. Without kept ids the text is the same for every way, and prepared once.
    VIBDatabase& database = loader.Database();
    // When all stored rows are kept, the delete removes nothing and a refused insert costs just
    // itself: 10 stored, 10 kept and 2 new need no savepoint, while with 9 kept they do. If the
    // stored rows could not be counted, a replacement is assumed.
    const bool replaces = !inserts.empty() && !(stored && stored->usable && stored->count == kept.size());
    if (replaces)
        database.ExecuteImmediate(loader.Transaction(), "savepoint gors_table_sync");
    // Has to run before the inserts: the new rows have ids outside the kept ones, and this
    // statement would delete them again.
    database.ExecuteCachedWithParams(loader.Transaction(), sql, {MakeInt64Param(periodId)});

    std::vector<std::string> columns{periodColumn};
    columns.insert(columns.end(), matchColumns.begin(), matchColumns.end());
    columns.insert(columns.end(), insertOnlyColumns.begin(), insertOnlyColumns.end());
    std::string names;
    for (std::size_t i = 0; i < columns.size(); ++i)
        names += (i == 0 ? "" : ", ") + columns[i];
    std::vector<std::string> texts;
    texts.reserve(inserts.size());
    // Goes by the same index as inserts and texts. The rows are added to the batch in that order,
    // so the callback's index fits all three.
    std::vector<bool> refused(inserts.size(), false);
    // The rows go to the server in blocks; a refused one is told once its block has run.
    VIBStatementBatch batch(
        loader.Database(), loader.Transaction(),
        [&](std::size_t index, const std::exception_ptr& refusal)
        {
            // The callback also hears of accepted rows, with an empty pointer.
            if (!refusal)
                return;
            refused[index] = true;
            VLogStream(LogLevelError) << StatementText(texts[index], inserts[index]) << L": " << ErrorText(refusal);
        },
        loader.InsertShapes());
    for (const auto& row : inserts)
    {
        loader.AtRow();
        std::string values = "?";
        std::vector<VIBField> params{MakeInt64Param(periodId)};
        for (const VGorsValue& value : row)
        {
            // Null stands in the text and not among the parameters, so rows with nulls in
            // different columns have different statements: a row of 5 and null gives "values (?,
            // ?, null)", the first mark being the period.
            if (std::holds_alternative<std::monostate>(value))
            {
                values += ", null";
                continue;
            }
            values += ", ?";
            params.push_back(Param(value));
        }
        texts.push_back("insert into " + table + " (" + names + ") values (" + values + ")");
        batch.Add(texts.back(), std::move(params));
    }
    // Rows of the last block may still be waiting; until they have run, refused is not complete.
    batch.Flush();
    // Without a savepoint the accepted rows stay, even when others were refused.
    if (!replaces)
        return;
    if (std::find(refused.begin(), refused.end(), true) == refused.end())
    {
        database.ExecuteImmediate(loader.Transaction(), "release savepoint gors_table_sync only");
        return;
    }
    // Brings back the deleted rows and takes out the accepted inserts. The savepoint itself
    // outlives the rollback, so it is released as well.
    database.ExecuteImmediate(loader.Transaction(), "rollback to savepoint gors_table_sync");
    database.ExecuteImmediate(loader.Transaction(), "release savepoint gors_table_sync only");
    // The refused rows were logged with their errors already; these were accepted and then went
    // with the rollback.
    for (std::size_t index = 0; index < inserts.size(); ++index)
        if (!refused[index])
            VLogStream(LogLevelWarn) << StatementText(texts[index], inserts[index])
                                     << L": не загружена: база данных отказала в другой строке таблицы пути, "
                                        L"прежние данные пути в таблице сохранены";
}

std::optional<std::vector<VGorsValue>>
ReadGorsExportRow(const VGorsExportRow& reader, const std::vector<VGorsColumn>& columns, const std::wstring& wayKey)
{
    // One value for each column, in the order of the columns, which the sync relies on. A single
    // bad value drops the whole row.
    std::vector<VGorsValue> values;
    values.reserve(columns.size());
    for (const VGorsColumn& column : columns)
    {
        const auto text = column.attribute.empty() ? std::nullopt : reader.GetAttribute(column.attribute);
        // No value at all means a bad text, whereas null arrives as a value that holds
        // std::monostate and is accepted.
        auto value = ParsePassportValue(column, text);
        if (!value)
        {
            VLogStream(LogLevelError) << L"Ошибочное значение " << column.attribute << L": " << text.value_or(L"NULL")
                                      << L" Направление-путь: " << wayKey;
            return std::nullopt;
        }
        values.push_back(std::move(*value));
    }
    return values;
}

std::optional<std::wstring> VGorsExportRow::GetAttribute(const std::wstring& name) const
{
    const auto found = attributes.find(name);
    if (found == attributes.end())
        return std::nullopt;
    return found->second;
}

// Reads a file once and groups its rows by way, so that loading many ways does not parse it again.
// An empty optional stands for a file without any row, which is not the same as a file that lacks
// rows for one way.
const std::optional<VGorsWayRows>& VGorsExportLoader::RowsByWay(const std::wstring& path)
{
    if (const auto read = files.find(path); read != files.end())
        return read->second;
    VGorsXmlReader reader(path);
    std::optional<VGorsWayRows> rows;
    if (reader.HasRow())
    {
        rows.emplace();
        do
        {
            AtRow();
            // A row without a way id belongs to no way and is left out, yet the file still counts
            // as one with rows.
            if (const auto way = reader.GetAttribute(L"PUTGL_ID"))
                (*rows)[*way].push_back(reader.GetRow());
        } while (reader.Next());
    }
    // Stored at the very end, so a read broken off by an exception leaves no half-filled entry
    // behind.
    return files.emplace(path, std::move(rows)).first->second;
}

// False just for a file without any row. For a way that is absent from a filled file takeRow is
// not called and the answer is still true.
bool ForEachWayRow(VGorsExportLoader& loader, const std::wstring& path, const std::wstring& gorsWayId,
                   const std::function<void(const VGorsExportRow& row)>& takeRow)
{
    const std::optional<VGorsWayRows>& rows = loader.RowsByWay(path);
    if (!rows)
        return false;
    if (const auto way = rows->find(gorsWayId); way != rows->end())
        for (const VXmlRow& row : way->second)
        {
            loader.AtRow();
            takeRow(VGorsExportRow(row));
        }
    return true;
}

VGorsColumn GorsExportNumber(const std::string& column, const std::wstring& attribute, VGorsValueKind kind)
{
    VGorsColumn number;
    number.column = column;
    number.attribute = attribute;
    number.kind = kind;
    number.nullability = IB_PARAM_NULLABLE;
    return number;
}

VGorsColumn GorsExportFixed(const std::string& column, VGorsValue value)
{
    VGorsColumn fixed = GorsExportNumber(column, std::wstring(), VGorsValueKind::Integer);
    // Holds its own copy of the value and ignores the text; with the attribute left empty,
    // ReadGorsExportRow has none to pass anyway.
    fixed.parse = [value](const std::optional<std::wstring>&) -> std::optional<VGorsValue> { return value; };
    return fixed;
}

bool SyncGorsExportFile(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey,
                        const std::wstring& path, const std::string& dataTable, const std::string& periodTable,
                        std::int64_t periodId, const std::vector<VGorsColumn>& columns)
{
    std::vector<std::string> names;
    for (const VGorsColumn& column : columns)
        names.push_back(column.column);
    // All columns are match columns here, so a stored row that differs in any one of them is
    // replaced and not updated.
    VGorsTableSync sync(loader, dataTable, periodTable, periodId, names);
    const bool rows = ForEachWayRow(loader, path, gorsWayId,
                                    [&](const VGorsExportRow& row)
                                    {
                                        if (const auto values = ReadGorsExportRow(row, columns, wayKey))
                                            sync.Take(*values);
                                    });
    // A file without rows leaves the stored rows alone. A file that has rows, but none for this
    // way, does reach Finish, which then clears the way's period.
    if (rows)
        sync.Finish();
    return rows;
}

void LoadGorsExportTable(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey,
                         const std::wstring& file, const std::string& dataTable,
                         const std::vector<VGorsColumn>& columns)
{
    // Checked before the period lookup, which can create the direction and the way: a missing file
    // leaves the database untouched.
    if (!loader.HasFile(file))
        return;
    // The names follow from one another: for a data table T the period table is T_PERIOD, and the
    // column in T that refers to it is T_PERIOD_id.
    const std::string periodTable = dataTable + "_PERIOD";
    const auto period = loader.FindOrCreateCurrentPeriod(wayKey, periodTable);
    if (period)
        SyncGorsExportFile(loader, gorsWayId, wayKey, loader.FilePath(file), dataTable, periodTable, *period, columns);
}
