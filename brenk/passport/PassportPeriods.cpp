#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/WayChangeRows.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace
{
struct VTrainMarker
{
    const char* marker;
    std::int32_t trainType;
};

constexpr std::array<VTrainMarker, 5> TrainMarkers{{
    {"___SPEED_SAPSAN___", 4},
    {"___SPEED_STRIJ___", 5},
    {"___SPEED_LASTOCHKA___", 6},
    {"___SPEED_ALLEGRO___", 7},
    {"___SPEED_ALLEGRO_NK___", 8},
}};

// The ids of the current periods in the table of the way that the condition names, its values bound (and the train
// type), and the way's id where it has any.
std::vector<std::int64_t> CurrentPeriodsWhere(VIBDatabase& database, VIBTransaction& transaction,
                                              const VPeriodTable& table, const std::string& way,
                                              std::vector<VIBField> params, std::int64_t& wayId)
{
    std::string sql = "select a.id, a.adm_way_id from " + table.periodTable + " a" + way +
                      " and a.start_date <= current_date and current_date <= a.end_date";
    if (table.trainType)
    {
        sql += " and a.enu_type_train_id = ?";
        params.push_back(MakeInt32Param(*table.trainType));
    }
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction, sql, params, rows);
    std::vector<std::int64_t> ids;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        ids.push_back(rows.GetField(row, 0).GetInt());
        wayId = rows.GetField(row, 1).GetInt();
    }
    return ids;
}

// The ids of the current periods of the way that the codes name now, and that way's id where it has any: the codes
// of a direction and way name one way.
std::vector<std::int64_t> CurrentPeriods(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table,
                                         const std::wstring& directionCode, const std::wstring& wayCode,
                                         std::int64_t& wayId)
{
    return CurrentPeriodsWhere(database, transaction, table,
                               " join adm_way w on w.id = a.adm_way_id join adm_direction d on d.id = "
                               "w.adm_direction_id where d.code = ? and w.code = ?",
                               {MakeTextParam(directionCode), MakeTextParam(wayCode)}, wayId);
}

// The ids of the way's current periods: of the way itself, whatever codes another program gave it meanwhile, or gave
// another way.
std::vector<std::int64_t> CurrentPeriodsOf(VIBDatabase& database, VIBTransaction& transaction,
                                           const VPeriodTable& table, std::int64_t wayId)
{
    std::int64_t of = wayId;
    return CurrentPeriodsWhere(database, transaction, table, " where a.adm_way_id = ?", {MakeInt64Param(wayId)}, of);
}

// No period for the way's rows, for the reason told.
VPeriodLookup NotLoaded(const std::wstring& refusal)
{
    WriteLog(LogLevelError, refusal + L": данные пути не загружены; повторите импорт");
    return {VPeriodAnswer::Failed, 0};
}

VPeriodLookup Answer(const std::vector<std::int64_t>& ids)
{
    if (ids.size() == 1)
        return {VPeriodAnswer::Found, ids.front()};
    return {ids.empty() ? VPeriodAnswer::Failed : VPeriodAnswer::Conflict, 0};
}

// The table's unique key of the way, its train type and the start, which holds a period once.
VGuardedKey PeriodKeyOf(const VPeriodTable& table)
{
    VGuardedKey key{table.periodTable, {"adm_way_id", "start_date"}};
    if (table.trainType)
        key.columns.emplace_back("enu_type_train_id");
    return key;
}

// Inserts the way's new open period, beginning the day after its latest ended one, and gives its id. The table's
// unique key (the way, its train type, the start) holds the period once: when another program made it meanwhile, the
// insert waits for that program's transaction and is refused once it commits; none then.
std::optional<std::int64_t> InsertPeriod(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table,
                                         std::int32_t wayId, const std::wstring& what)
{
    const std::string sql = std::string("execute block (w bigint = ?") + (table.trainType ? ", t integer = ?" : "") +
                            ") returns (id bigint) as begin " +
                            way_change::NewPeriodInsert(table.periodTable, table.trainType.has_value(), ":w", ":t") +
                            " into :id; suspend; end";
    std::vector<VIBField> params{MakeInt32Param(wayId)};
    if (table.trainType)
        params.push_back(MakeInt32Param(*table.trainType));
    VIBDataHandlerParameter made;
    if (!InsertUnlessMadeMeanwhile(
            database, transaction, PeriodKeyOf(table),
            [&] { database.QueryCachedWithParams(transaction, sql, params, made); }, what))
        return std::nullopt;
    return made.GetField(0, 0).GetInt();
}

// The way's current periods once its row is locked: those that another program committed meanwhile too, or its new
// one (made); none when another program holds the way or made a period this transaction cannot see, with the
// reason.
std::vector<std::int64_t> MadeOnce(VIBDatabase& database, VIBTransaction& transaction, const VPeriodTable& table,
                                   const std::wstring& directionCode, const std::wstring& wayCode, std::int32_t wayId,
                                   std::wstring& refusal, bool& made, const VWaysLooked* looked, bool* changedMeanwhile)
{
    const std::wstring what = PeriodWhat(table, directionCode, wayCode);
    if (!TakeWayForImport(database, transaction, {table.periodTable, table.trainType}, wayId, what, &refusal, looked,
                          changedMeanwhile))
        return {};
    // A transaction that reads what others committed sees their period now.
    if (auto current = CurrentPeriodsOf(database, transaction, table, wayId); !current.empty())
        return current;
    if (const auto id = InsertPeriod(database, transaction, table, wayId, what))
    {
        made = true;
        return {*id};
    }
    // Another program's period of the same start: the one to use, once this transaction sees it.
    refusal = what + L" создан другой программой во время импорта";
    return CurrentPeriodsOf(database, transaction, table, wayId);
}
} // namespace

void TellNotLoaded(const VPeriodLookup& lookup)
{
    if (lookup.changedMeanwhile.empty())
        return;
    WriteLog(LogLevelWarn, lookup.changedMeanwhile);
    NotLoaded(lookup.changedMeanwhile);
}

std::wstring PeriodWhat(const VPeriodTable& table, const std::wstring& directionCode, const std::wstring& wayCode)
{
    return L"Период пути " + directionCode + L" - " + wayCode + L" в таблице " + StringToWString(table.periodTable);
}

std::string VPeriodTable::PeriodColumn() const
{
    std::string column = periodTable + "_id";
    for (char& c : column)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return column;
}

VPeriodTable PeriodTableOf(const std::string& dataTable)
{
    for (const VTrainMarker& marker : TrainMarkers)
        if (dataTable == marker.marker)
            return {"APR_SPEED_TR", "APR_SPEED_TR_PERIOD", marker.trainType};
    return {dataTable, dataTable + "_PERIOD", std::nullopt};
}

namespace
{
// FindCurrentPeriod past its first look, which firstLook gives (with the id of the way whose periods it found, where
// the way table lacks the way).
VPeriodLookup FindFrom(VIBDatabase& database, VIBTransaction& transaction, const VWayTable& ways,
                       const VPeriodTable& table, const std::wstring& directionCode, const std::wstring& wayCode,
                       const std::function<std::vector<std::int64_t>(std::int64_t& wayId)>& firstLook,
                       const VWaysLooked* looked = nullptr, bool beginsAgain = false)
{
    try
    {
        const auto way = ways.find(directionCode + L" - " + wayCode);
        std::int64_t wayId = way != ways.end() ? way->second : 0;
        const auto current = firstLook(wayId);
        std::wstring refusal;
        bool changedMeanwhile = false;
        bool* const changed = beginsAgain ? &changedMeanwhile : nullptr;
        // A take refused as changed meanwhile, for a caller that begins again: nothing told.
        const auto refused = [&]
        {
            if (!changedMeanwhile)
                return NotLoaded(refusal);
            VPeriodLookup untold{VPeriodAnswer::Failed, 0};
            untold.changedMeanwhile = refusal;
            return untold;
        };
        // The rows that the import writes into the way's current period hold the way's record of changes too (the
        // tables' triggers): the way is taken first, so that another program's hold of it refuses the way after a
        // moment instead of holding every statement of its rows; a way that the table lacks (another program made it
        // after the table was read) as the way of the period found.
        if (current.size() == 1 && !TakeWayForImport(database, transaction, {table.periodTable, table.trainType}, wayId,
                                                     PeriodWhat(table, directionCode, wayCode), &refusal, looked,
                                                     changed))
        {
            VPeriodLookup lookup = refused();
            lookup.wayId = wayId;
            return lookup;
        }
        if (!current.empty())
        {
            VPeriodLookup lookup = Answer(current);
            lookup.wayId = wayId;
            return lookup;
        }
        if (way == ways.end())
            return {VPeriodAnswer::WayUnknown, 0};
        bool made = false;
        const auto again = MadeOnce(database, transaction, table, directionCode, wayCode, way->second, refusal, made,
                                    looked, changed);
        if (again.empty())
            return refused();
        VPeriodLookup lookup = Answer(again);
        lookup.made = made;
        lookup.wayId = wayId;
        return lookup;
    }
    catch (...)
    {
        WriteLog(LogLevelError, L"Период пути " + directionCode + L" - " + wayCode + L" в таблице " +
                                    StringToWString(table.periodTable) + L": " +
                                    CurrentErrorText(VErrorText::FullText));
    }
    return {VPeriodAnswer::Failed, 0};
}
} // namespace

VPeriodLookup FindCurrentPeriod(VIBDatabase& database, VIBTransaction& transaction, const VWayTable& ways,
                                const VPeriodTable& table, const std::wstring& directionCode,
                                const std::wstring& wayCode, bool beginsAgain)
{
    // A way that the import knows is looked up by its id: another program may rename it meanwhile.
    const bool known = ways.contains(directionCode + L" - " + wayCode);
    return FindFrom(database, transaction, ways, table, directionCode, wayCode,
                    [&](std::int64_t& wayId)
                    {
                        return known ? CurrentPeriodsOf(database, transaction, table, wayId)
                                     : CurrentPeriods(database, transaction, table, directionCode, wayCode, wayId);
                    },
                    nullptr, beginsAgain);
}

VPeriodLookup FindCurrentPeriod(VIBDatabase& database, VIBTransaction& transaction, const VWayTable& ways,
                                const VPeriodTable& table, const std::wstring& directionCode,
                                const std::wstring& wayCode, const std::vector<std::int64_t>& current,
                                const VWaysLooked* looked)
{
    return FindFrom(
        database, transaction, ways, table, directionCode, wayCode, [&current](std::int64_t&) { return current; },
        looked);
}

std::vector<std::optional<std::vector<std::int64_t>>> CurrentPeriodsOfWays(VIBDatabase& database,
                                                                           VIBTransaction& transaction,
                                                                           const VPeriodTable& table,
                                                                           const std::vector<VPeriodWay>& ways)
{
    // Every chunk has the same text, so that one prepared statement takes them all: the last one repeats its last
    // way. A way's row with its codes stands for the way that they name, which the keys of the directions and ways
    // hold once: its periods are those that the look by the codes finds.
    constexpr std::size_t Chunk = 32;
    std::string sql = "select w.id, d.code, w.code, a.id from adm_way w join adm_direction d on d.id = "
                      "w.adm_direction_id left join " +
                      table.periodTable +
                      " a on a.adm_way_id = w.id and a.start_date <= current_date and current_date <= a.end_date" +
                      (table.trainType ? " and a.enu_type_train_id = ?" : "") + " where w.id in (?";
    for (std::size_t i = 1; i < Chunk; ++i)
        sql += ", ?";
    sql += ")";
    std::vector<std::optional<std::vector<std::int64_t>>> current(ways.size());
    for (std::size_t first = 0; first < ways.size(); first += Chunk)
    {
        const std::size_t end = std::min(first + Chunk, ways.size());
        std::vector<VIBField> params;
        if (table.trainType)
            params.push_back(MakeInt32Param(*table.trainType));
        for (std::size_t i = 0; i < Chunk; ++i)
            params.push_back(MakeInt64Param(ways[std::min(first + i, end - 1)].id));
        VIBDataHandlerParameter rows;
        database.QueryCachedWithParams(transaction, sql, params, rows);
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            for (std::size_t i = first; i < end; ++i)
            {
                const VPeriodWay& way = ways[i];
                if (rows.GetField(row, 0).GetInt() != way.id || ReadText(rows, row, 1) != way.directionCode ||
                    ReadText(rows, row, 2) != way.wayCode)
                    continue;
                std::vector<std::int64_t>& ids = current[i] ? *current[i] : current[i].emplace();
                if (!rows.GetField(row, 3).IsNull())
                    ids.push_back(rows.GetField(row, 3).GetInt());
            }
    }
    return current;
}
