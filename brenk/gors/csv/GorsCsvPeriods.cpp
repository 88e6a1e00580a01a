#include "brenk/gors/csv/GorsCsvPeriods.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <utility>

std::chrono::year_month_day DayOf(const VDateTime& value)
{
    return std::chrono::year_month_day{std::chrono::year(value.year), std::chrono::month(value.month),
                                       std::chrono::day(value.day)};
}

std::chrono::year_month_day DayOf(const VIBField& field)
{
    const std::tm value = field.ToDateTime();
    return std::chrono::year_month_day{std::chrono::year(value.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(value.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(value.tm_mday))};
}

std::string DayText(const std::chrono::year_month_day& day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04i-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text;
}

namespace
{
// The periods of a way that end last: how many, and the end of the one (none: it does not end).
struct VLatestPeriods
{
    std::size_t count = 0;
    std::optional<std::chrono::year_month_day> end;
};

// The latest periods of a way in count rows from first, their end dates in the column.
VLatestPeriods LatestPeriodsOf(const VIBDataHandlerParameter& rows, std::size_t first, std::size_t count,
                               std::size_t endColumn)
{
    VLatestPeriods latest{count, std::nullopt};
    if (count == 1 && !rows.GetField(first, endColumn).IsNull())
        latest.end = DayOf(rows.GetField(first, endColumn));
    return latest;
}

// Brings the key's period up to date after what its latest periods are.
bool UpdatePeriodAfter(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key,
                       const std::vector<WayDistanceRecord>& records, const VLatestPeriods& latest, std::wstring& error)
{
    if (latest.count > 1)
    {
        error = StringToWString(LatestPeriodQuery(key)) + L"\n\nНеверный запрос: более одного ответа";
        return false;
    }
    using namespace std::chrono;
    const auto record =
        std::find_if(records.begin(), records.end(), [&](const WayDistanceRecord& r) { return r.wayId == key.wayId; });
    year_month_day start = DayOf(record != records.end() ? record->startDate : VDateTime::MinValue());
    year_month_day end = DayOf(record != records.end() ? record->endDate : VDateTime::MaxValue());
    if (latest.count == 1)
    {
        if (!latest.end)
            return true;
        const year_month_day today = DayOf(VDateTime::Now());
        if (sys_days(*latest.end) > sys_days(today))
            return true;
        // The latest period has ended: the new one follows it and holds today, up to the distance-section
        // period's end while that lies ahead.
        start = year_month_day(std::min(sys_days(*latest.end), sys_days(today) - days(1)));
        if (sys_days(end) <= sys_days(today))
            end = DayOf(VDateTime::MaxValue());
    }
    const std::string columns = key.trainType.empty()
                                    ? " (adm_way_id, start_date, end_date) values "
                                    : " (adm_way_id, start_date, end_date, enu_type_train_id) values ";
    const std::string type = key.trainType.empty() ? "" : ", '" + key.trainType + "'";
    const auto insert = [&](const std::string& way, const std::string& first, const std::string& last)
    { return "insert into " + key.table + columns + "(" + way + ", " + first + ", " + last + type + ");"; };
    try
    {
        // The way, locked, holds off another program's period of any start, and the table's unique key
        // refuses the period that another program made meanwhile.
        const std::wstring what = L"Период пути " + std::to_wstring(key.wayId) + L" в таблице " +
                                  StringToWString(key.table);
        VGuardedKey unique{key.table, {"adm_way_id", "start_date"}};
        if (!key.trainType.empty())
            unique.columns.emplace_back("enu_type_train_id");
        if (!LockWayForItsPeriods(database, transaction, key.table, key.wayId, what) ||
            !InsertUnlessMadeMeanwhile(
                database, transaction, unique,
                [&]
                {
                    database.ExecuteCachedWithParams(
                        transaction, insert("?", "?", "?"),
                        {MakeInt64Param(key.wayId), MakeTextParam(StringToWString(DayText(start))),
                         MakeTextParam(StringToWString(DayText(end)))});
                },
                what))
            return false;
    }
    catch (const std::exception&)
    {
        const std::string text =
            insert(std::to_string(key.wayId), "'" + DayText(start) + "'", "'" + DayText(end) + "'");
        WriteLog(LogLevelError, StringToWString(text) + L"\n\n" + StringToWString(database.GetErrorText()));
        return false;
    }
    return true;
}
// The latest periods of the ways in the key's table (and train type), a statement for kWaysAtOnce ways; false when
// a query fails.
bool ReadLatestPeriods(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key,
                       const std::vector<std::int64_t>& ways, std::map<std::int32_t, VLatestPeriods>& latest)
{
    for (std::size_t at = 0; at < ways.size(); at += kWaysAtOnce)
    {
        VIBDataHandlerParameter rows;
        try
        {
            database.QueryCachedWithParams(transaction, LatestPeriodsQuery(key), WaysAtOnce(ways, at), rows);
        }
        catch (const std::exception&)
        {
            return false;
        }
        // The rows come by way.
        for (std::size_t first = 0; first < rows.GetRowCount();)
        {
            const std::int64_t way = rows.GetField(first, 0).GetInt();
            std::size_t count = 1;
            while (first + count < rows.GetRowCount() && rows.GetField(first + count, 0).GetInt() == way)
                ++count;
            latest[static_cast<std::int32_t>(way)] = LatestPeriodsOf(rows, first, count, 3);
            first += count;
        }
    }
    return true;
}
} // namespace

bool UpdatePeriod(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key,
                  const std::vector<WayDistanceRecord>& records, std::wstring& error)
{
    // The statements of a table are prepared once in the transaction and run with each way's values; the texts
    // told in the messages carry the values.
    const VIBField way = MakeInt64Param(key.wayId);
    VIBDataHandlerParameter latest;
    try
    {
        database.QueryCachedWithParams(transaction, LatestPeriodOfWayQuery(key), {way, way}, latest);
    }
    catch (const std::exception&)
    {
        error = L"Ошибка БД: " + StringToWString(LatestPeriodQuery(key)) + L"\n\n" +
                StringToWString(database.GetErrorText());
        return false;
    }
    return UpdatePeriodAfter(database, transaction, key, records, LatestPeriodsOf(latest, 0, latest.GetRowCount(), 2),
                             error);
}

void UpdatePeriods(VIBDatabase& database, VIBTransaction& transaction, const std::set<PeriodKey>& periods,
                   const std::vector<WayDistanceRecord>& records, const std::function<void()>& atKey)
{
    // The latest periods of the keys' ways of a table (and train type) are read together; where that fails, each
    // way's own query runs and tells its error.
    std::optional<std::pair<std::string, std::string>> read;
    std::map<std::int32_t, VLatestPeriods> latest;
    bool readWhole = false;
    for (const PeriodKey& key : periods)
    {
        atKey();
        if (read != std::make_pair(key.table, key.trainType))
        {
            read = std::make_pair(key.table, key.trainType);
            latest.clear();
            std::vector<std::int64_t> ways;
            for (auto same = periods.find(key);
                 same != periods.end() && same->table == key.table && same->trainType == key.trainType; ++same)
                ways.push_back(same->wayId);
            readWhole = ReadLatestPeriods(database, transaction, key, ways, latest);
        }
        std::wstring error;
        if (!readWhole)
            UpdatePeriod(database, transaction, key, records, error);
        else
        {
            const auto found = latest.find(key.wayId);
            UpdatePeriodAfter(database, transaction, key, records,
                              found == latest.end() ? VLatestPeriods{} : found->second, error);
        }
        if (!error.empty())
            WriteLog(LogLevelError, error);
    }
}
