#include "brenk/gors/csv/GorsCsvPeriods.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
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
// The periods of a way that end last: how many, and the id, start and end of the one (none: it does not end); how
// many of the way's periods hold today, where the read tells it.
struct VLatestPeriods
{
    std::size_t count = 0;
    std::int64_t id = 0;
    std::optional<std::chrono::year_month_day> start;
    std::optional<std::chrono::year_month_day> end;
    std::int64_t holdingToday = 0;
};

// The latest periods of a way in count rows from first, their ids, start and end dates in the columns from idColumn.
VLatestPeriods LatestPeriodsOf(const VIBDataHandlerParameter& rows, std::size_t first, std::size_t count,
                               std::size_t idColumn)
{
    VLatestPeriods latest{count, 0, std::nullopt, std::nullopt, 0};
    if (count != 1)
        return latest;
    latest.id = rows.GetField(first, idColumn).GetInt();
    if (!rows.GetField(first, idColumn + 1).IsNull())
        latest.start = DayOf(rows.GetField(first, idColumn + 1));
    if (!rows.GetField(first, idColumn + 2).IsNull())
        latest.end = DayOf(rows.GetField(first, idColumn + 2));
    return latest;
}

// Whether the period holds today as the rows' period subqueries take it: begun before and ending after.
bool HoldsToday(const VLatestPeriods& latest, const std::chrono::year_month_day& today)
{
    using namespace std::chrono;
    return latest.start && latest.end && sys_days(*latest.start) < sys_days(today) &&
           sys_days(*latest.end) > sys_days(today);
}

// What the key's period is, in the messages.
std::wstring WhatOf(const PeriodKey& key)
{
    return L"Период пути " + std::to_wstring(key.wayId) + L" в таблице " + StringToWString(key.table);
}

// The periods that the key makes: its table's, of its train type when it has one (its digits).
VPeriodKind PeriodKindOf(const PeriodKey& key)
{
    if (key.trainType.empty())
        return {key.table, std::nullopt};
    return {key.table, static_cast<std::int32_t>(std::stol(key.trainType))};
}

// The take of the key's way for its period (TakeWayForImport): a take that the database refuses while the connection
// holds is logged and refuses the way, as another program's hold does; a lost connection goes on to the caller.
bool TakeOrRefuse(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key, const VWaysLooked* looked)
{
    try
    {
        return TakeWayForImport(database, transaction, PeriodKindOf(key), key.wayId, WhatOf(key), nullptr, looked);
    }
    catch (const std::exception&)
    {
        if (database.IsLost())
            throw;
        WriteLog(LogLevelError, L"Ошибка БД: " + WhatOf(key) + L"\n\n" + StringToWString(database.GetErrorText()));
        return false;
    }
}

// Whether UpdatePeriodAfter makes the key a new period after what its latest periods are: none yet, or one alone
// that has ended by today.
bool MakesAPeriod(const VLatestPeriods& latest, const std::chrono::year_month_day& today)
{
    using namespace std::chrono;
    return latest.count == 0 || (latest.count == 1 && latest.end && sys_days(*latest.end) <= sys_days(today));
}

// The days of the key's new period after what its latest periods are (MakesAPeriod): those of the way's
// distance-section period (1970-01-01 to 9999-12-31 without one) where it has none; after the latest one, which has
// ended, from its end (yesterday at the latest), so that the new one holds today, up to the distance-section period's
// end while that lies ahead.
std::pair<std::chrono::year_month_day, std::chrono::year_month_day>
NewPeriodDays(const PeriodKey& key, const std::vector<WayDistanceRecord>& records, const VLatestPeriods& latest,
              const std::chrono::year_month_day& today)
{
    using namespace std::chrono;
    const auto record =
        std::find_if(records.begin(), records.end(), [&](const WayDistanceRecord& r) { return r.wayId == key.wayId; });
    year_month_day start = DayOf(record != records.end() ? record->startDate : VDateTime::MinValue());
    year_month_day end = DayOf(record != records.end() ? record->endDate : VDateTime::MaxValue());
    if (latest.count == 1)
    {
        start = year_month_day(std::min(sys_days(*latest.end), sys_days(today) - days(1)));
        if (sys_days(end) <= sys_days(today))
            end = DayOf(VDateTime::MaxValue());
    }
    return {start, end};
}

// Gives the key's rows its latest period, which has not ended (its id when it alone holds today): its way is taken for
// them as for a new period, so that another program's hold of the way (the editor's unsaved edit) refuses the way
// after a moment instead of holding each statement of its rows. Taken tells, when given, whether TakeTheWays took it;
// refused is set when the way is refused here.
bool IntoLatestPeriod(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key,
                      const VLatestPeriods& latest, std::optional<std::int64_t>& current,
                      const std::chrono::year_month_day& today, const VWaysLooked* looked, std::optional<bool> taken,
                      bool& refused)
{
    if (!taken)
        taken = TakeOrRefuse(database, transaction, key, looked);
    if (!*taken)
    {
        refused = true;
        return false;
    }
    if (HoldsToday(latest, today) && latest.holdingToday == 1)
        current = latest.id;
    return true;
}

// Brings the key's period up to date after what its latest periods are; the id of the period valid today when it is
// the latest one or the one made (none: its rows' subquery finds it). Taken tells, when given, whether the way was
// taken for the period before (TakeTheWays): a way refused makes no period, and one taken is not taken again.
// Refused is set when the way is refused here, by its own take.
bool UpdatePeriodAfter(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key,
                       const std::vector<WayDistanceRecord>& records, const VLatestPeriods& latest, std::wstring& error,
                       std::optional<std::int64_t>& current, const std::chrono::year_month_day& today, bool& refused,
                       const VWaysLooked* looked = nullptr, std::optional<bool> taken = std::nullopt)
{
    if (latest.count > 1)
    {
        error = StringToWString(LatestPeriodQuery(key)) + L"\n\nНеверный запрос: более одного ответа";
        return false;
    }
    using namespace std::chrono;
    // Where another period holds today too, the rows' subquery refuses them as before: the latest is no choice.
    if (latest.count == 1 && !MakesAPeriod(latest, today))
        return IntoLatestPeriod(database, transaction, key, latest, current, today, looked, taken, refused);
    const std::pair<year_month_day, year_month_day> chosen = NewPeriodDays(key, records, latest, today);
    const year_month_day start = chosen.first;
    const year_month_day end = chosen.second;
    const std::string columns = key.trainType.empty()
                                    ? " (adm_way_id, start_date, end_date) values "
                                    : " (adm_way_id, start_date, end_date, enu_type_train_id) values ";
    const std::string type = key.trainType.empty() ? "" : ", '" + key.trainType + "'";
    const auto insert = [&](const std::string& way, const std::string& first, const std::string& last)
    { return "insert into " + key.table + columns + "(" + way + ", " + first + ", " + last + type + ")"; };
    // The start, or where another period of the way begins on it (one without an end, or the latest itself, which
    // began the day before it ended today), the day before the first of the days up to it that periods begin on
    // one after the other: no two periods of a way begin on one day (the table's key).
    const std::optional<std::int32_t> trainType = PeriodKindOf(key).trainType;
    const auto ofKind = [&](const char* alias)
    {
        return trainType ? std::string(" and ") + alias + ".enu_type_train_id = " + std::to_string(*trainType)
                         : std::string();
    };
    const std::string ofWay = "(select 1 from " + key.table + " p where p.adm_way_id = s.adm_way_id";
    const std::string freeStart = "coalesce((select max(s.start_date) - 1 from " + key.table +
                                  " s where s.adm_way_id = ? and s.start_date <= cast(? as date)" + ofKind("s") +
                                  " and exists " + ofWay + " and p.start_date = cast(? as date)" + ofKind("p") +
                                  ") and not exists " + ofWay + " and p.start_date = s.start_date - 1" + ofKind("p") +
                                  ")), cast(? as date))";
    if (taken && !*taken)
        return false;
    if (!taken && !TakeOrRefuse(database, transaction, key, looked))
    {
        refused = true;
        return false;
    }
    VIBDataHandlerParameter made;
    try
    {
        // The way, locked, holds off another program's period of any start, and the table's unique key
        // refuses the period that another program made meanwhile.
        const std::wstring what = WhatOf(key);
        VGuardedKey unique{key.table, {"adm_way_id", "start_date"}};
        if (!key.trainType.empty())
            unique.columns.emplace_back("enu_type_train_id");
        if (!InsertUnlessMadeMeanwhile(
                database, transaction, unique,
                [&]
                {
                    const VIBField first = MakeTextParam(StringToWString(DayText(start)));
                    database.QueryCachedWithParams(transaction, insert("?", freeStart, "?") + " returning id",
                                                   {MakeInt64Param(key.wayId), MakeInt64Param(key.wayId), first, first,
                                                    first, MakeTextParam(StringToWString(DayText(end)))},
                                                   made);
                },
                what))
            return false;
    }
    catch (const std::exception&)
    {
        if (database.IsLost())
            throw;
        const std::string text =
            insert(std::to_string(key.wayId), "'" + DayText(start) + "'", "'" + DayText(end) + "'") + ";";
        WriteLog(LogLevelError, StringToWString(text) + L"\n\n" + StringToWString(database.GetErrorText()));
        return false;
    }
    if (made.GetRowCount() == 1 && sys_days(start) < sys_days(today) && sys_days(end) > sys_days(today))
        current = made.GetField(0, 0).GetInt();
    return true;
}

// The periods that end last among count rows of a way's periods from first, their ids, start and end dates in the
// columns from idColumn (a period without an end never does).
VLatestPeriods LatestAmong(const VIBDataHandlerParameter& rows, std::size_t first, std::size_t count,
                           std::size_t idColumn)
{
    using namespace std::chrono;
    std::optional<sys_days> last;
    std::size_t lastRow = first;
    std::size_t ending = 0;
    for (std::size_t row = first; row < first + count; ++row)
    {
        const VIBField& endField = rows.GetField(row, idColumn + 2);
        if (endField.IsNull())
            continue;
        const sys_days end(DayOf(endField));
        if (!last || end > *last)
        {
            last = end;
            lastRow = row;
            ending = 0;
        }
        if (end == *last)
            ++ending;
    }
    return LatestPeriodsOf(rows, lastRow, ending, idColumn);
}

// The latest periods of a way from the rows of all its periods (id, start and end), as the reads ahead give them: those
// that end last, and how many of all hold today.
VLatestPeriods LatestPeriodsOfWay(const VIBDataHandlerParameter& periods, const std::chrono::year_month_day& today)
{
    VLatestPeriods latest = LatestAmong(periods, 0, periods.GetRowCount(), 0);
    for (std::size_t row = 0; row < periods.GetRowCount(); ++row)
        if (HoldsToday(LatestPeriodsOf(periods, row, 1, 0), today))
            ++latest.holdingToday;
    return latest;
}

// The rows of the ways' periods (LatestPeriodsQuery) from the first one, a way's after the other's, each way's latest
// ones into latest, its id in the column, with how many of its periods hold today.
void TakeLatestPeriods(const VIBDataHandlerParameter& rows, std::size_t idColumn,
                       const std::function<std::map<std::int32_t, VLatestPeriods>&(std::size_t row)>& latestOf)
{
    for (std::size_t first = 0; first < rows.GetRowCount();)
    {
        const auto same = [&](std::size_t row)
        {
            for (std::size_t column = 0; column < idColumn; ++column)
                if (rows.GetField(row, column).GetInt() != rows.GetField(first, column).GetInt())
                    return false;
            return true;
        };
        std::size_t count = 1;
        while (first + count < rows.GetRowCount() && same(first + count))
            ++count;
        const auto way = static_cast<std::int32_t>(rows.GetField(first, idColumn - 1).GetInt());
        VLatestPeriods& periods = latestOf(first)[way];
        periods = LatestAmong(rows, first, count, idColumn);
        for (std::size_t row = first; row < first + count; ++row)
            periods.holdingToday += rows.GetField(row, idColumn + 3).GetInt();
        first += count;
    }
}

// The latest periods of the ways in the key's table (and train type), a statement for kWaysAtOnce ways; false when
// a query fails.
bool ReadLatestPeriods(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key,
                       const std::vector<std::int64_t>& ways, const std::chrono::year_month_day& today,
                       std::map<std::int32_t, VLatestPeriods>& latest)
{
    for (std::size_t at = 0; at < ways.size(); at += kWaysAtOnce)
    {
        VIBDataHandlerParameter rows;
        const std::size_t markers = WayMarkerCount(ways.size() - at);
        if (!AheadUnlessLost(database,
                             [&]
                             {
                                 database.QueryCachedWithParams(transaction,
                                                                LatestPeriodsQuery(key, DayText(today), markers),
                                                                WaysAtOnce(ways, at, markers), rows);
                                 return true;
                             }))
            return false;
        // The rows come by way.
        TakeLatestPeriods(rows, 1, [&](std::size_t) -> std::map<std::int32_t, VLatestPeriods>& { return latest; });
    }
    return true;
}
// The latest periods of the ways of every key (a table and train type, with its ways) in one statement for
// kWaysAtOnce ways of each, a marker a way: the statement runs once an update, and its compile, on the server's time
// before the first rows go, grows with the markers of every table it reads, so that ways padded up to a power of two
// over the dozen tables of the files walked ahead cost milliseconds; false when a query fails.
bool ReadLatestPeriodsOfKeys(VIBDatabase& database, VIBTransaction& transaction,
                             const std::vector<std::pair<PeriodKey, std::vector<std::int64_t>>>& keys,
                             const std::chrono::year_month_day& today,
                             std::vector<std::map<std::int32_t, VLatestPeriods>>& latest)
{
    latest.assign(keys.size(), {});
    for (std::size_t at = 0;; at += kWaysAtOnce)
    {
        std::vector<std::pair<PeriodKey, std::size_t>> read;
        std::vector<std::size_t> places;
        std::vector<VIBField> params;
        for (std::size_t n = 0; n < keys.size(); ++n)
            if (keys[n].second.size() > at)
            {
                const std::size_t markers = std::min(keys[n].second.size() - at, kWaysAtOnce);
                read.emplace_back(keys[n].first, markers);
                places.push_back(n);
                const std::vector<VIBField> ways = WaysAtOnce(keys[n].second, at, markers);
                params.insert(params.end(), ways.begin(), ways.end());
            }
        if (read.empty())
            return true;
        VIBDataHandlerParameter rows;
        if (!AheadUnlessLost(database,
                             [&]
                             {
                                 database.QueryCachedWithParams(
                                     transaction, LatestPeriodsOfKeysQuery(read, DayText(today)), params, rows);
                                 return true;
                             }))
            return false;
        TakeLatestPeriods(rows, 2,
                          [&](std::size_t row) -> std::map<std::int32_t, VLatestPeriods>&
                          { return latest[places[static_cast<std::size_t>(rows.GetField(row, 0).GetInt())]]; });
    }
}

// The latest periods of a key's way, as read (none: the way has no period of the key).
const VLatestPeriods& LatestOf(const std::map<std::int32_t, VLatestPeriods>& latest, const PeriodKey& key)
{
    static const VLatestPeriods none;
    const auto found = latest.find(key.wayId);
    return found == latest.end() ? none : found->second;
}

// Takes the ways that the keys (of read, the latest periods of their ways) make new periods of or give their rows the
// latest period that has not ended, each way once for the first of its keys, and the ways to come (those of keys
// that the transaction brings up to date later), in the order of the ways' ids: two imports at once then never hold
// each a way that the other waits for. The ways are looked at together first, and those found free taken together
// (none where the take fails, each way then taking itself; a look that the database refuses throws). atTake runs
// before each key's way's own take.
// Whether each of those keys' ways was taken, and the look for the ways' other keys.
struct VWaysTaken
{
    VWaysLooked looked;
    std::map<PeriodKey, bool> taken;
};

VWaysTaken TakeTheWays(VIBDatabase& database, VIBTransaction& transaction, const std::set<PeriodKey>& keys,
                       const std::function<const std::map<std::int32_t, VLatestPeriods>*(const PeriodKey&)>& read,
                       const std::function<void(const PeriodKey&)>& atTake, const std::vector<std::int64_t>& waysToCome)
{
    std::map<std::int64_t, const PeriodKey*> firstOfWay;
    for (const PeriodKey& key : keys)
        if (const auto* latest = read(key); latest != nullptr && LatestOf(*latest, key).count <= 1)
            firstOfWay.emplace(key.wayId, &key);
    // The ways to come that no key here takes go among them, of no key.
    std::map<std::int64_t, const PeriodKey*> inOrder = firstOfWay;
    for (const std::int64_t way : waysToCome)
        inOrder.emplace(way, nullptr);
    std::vector<std::int64_t> ways;
    for (const auto& [way, key] : inOrder)
        ways.push_back(way);
    VWaysTaken result;
    VWaysLooked& looked = result.looked;
    looked = LookAtWays(database, transaction, ways);
    // The ways found free taken together, in the order of their ids, those of one table (and train type) in a row
    // at once, the ways to come among them with the table of the ways beside them (their own tables' takes later
    // meet them taken); each way's own take then asks nothing of the database. The table makes its periods itself,
    // of the dates of its ways.
    for (auto from = inOrder.begin(); from != inOrder.end();)
    {
        std::vector<std::int64_t> run;
        const PeriodKey* first = nullptr;
        auto to = from;
        for (; to != inOrder.end(); ++to)
        {
            if (const PeriodKey* key = to->second; key != nullptr && first == nullptr)
                first = key;
            else if (key != nullptr && (key->table != first->table || key->trainType != first->trainType))
                break;
            run.push_back(to->first);
        }
        const VPeriodKind kind = first == nullptr ? VPeriodKind{} : PeriodKindOf(*first);
        TakeWaysForTheirPeriods(database, transaction, {"", kind.table, kind.trainType}, run, {}, looked);
        from = to;
    }
    for (const auto& [way, key] : firstOfWay)
    {
        if (atTake)
            atTake(*key);
        result.taken.emplace(*key, TakeOrRefuse(database, transaction, *key, &looked));
    }
    return result;
}
} // namespace

namespace
{
// The latest periods of the key's way into latest by the way's own query of its periods, where the reads ahead of its
// table fail: as the reads ahead give them. False with the failure logged when the query fails while the connection
// holds; a lost connection goes on to the caller.
bool ReadPeriodsOfWay(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key,
                      const std::chrono::year_month_day& today, std::map<std::int32_t, VLatestPeriods>& latest)
{
    // The statement of a table is prepared once in the transaction and run with each way's value; the text told in
    // the message carries the value.
    const std::string query = PeriodsOfWayQuery(key);
    VIBDataHandlerParameter periods;
    try
    {
        database.QueryCachedWithParams(transaction, query, {MakeInt64Param(key.wayId)}, periods);
    }
    catch (const std::exception&)
    {
        if (database.IsLost())
            throw;
        std::string text = query;
        text.replace(text.find('?'), 1, std::to_string(key.wayId));
        WriteLog(LogLevelError,
                 L"Ошибка БД: " + StringToWString(text) + L"\n\n" + StringToWString(database.GetErrorText()));
        return false;
    }
    latest[static_cast<std::int32_t>(key.wayId)] = LatestPeriodsOfWay(periods, today);
    return true;
}

// A key's new period made with the others of its table (and train type): its id, none where the statement of its ways
// was refused; whether it holds today.
struct VMadeTogether
{
    std::optional<std::int64_t> id;
    bool holdsToday = false;
};

// The keys whose new periods are made together, and the days of those not made yet, by table and train type.
struct VTogether
{
    std::map<PeriodKey, VMadeTogether> tried;
    std::map<std::pair<std::string, std::string>, std::map<std::int64_t, way_change::VNewPeriodDays>> toMake;
};

// The keys (read: the latest periods of their ways) whose ways TakeTheWays took and whose latest periods make them a
// new one, on the days that UpdatePeriodAfter gives them: none of them a key whose way was refused or whose periods
// were not read.
VTogether PlanTogether(const std::set<PeriodKey>& keys, const std::vector<WayDistanceRecord>& records,
                       const std::chrono::year_month_day& today, const VWaysTaken& ways,
                       const std::function<const std::map<std::int32_t, VLatestPeriods>*(const PeriodKey&)>& read)
{
    using namespace std::chrono;
    VTogether together;
    for (const PeriodKey& key : keys)
    {
        const auto* latest = read(key);
        if (latest == nullptr)
            continue;
        const VLatestPeriods& periods = LatestOf(*latest, key);
        const auto took = ways.taken.find(key);
        const auto looked = ways.looked.ways.find(key.wayId);
        const bool taken = took != ways.taken.end()
                               ? took->second
                               : looked != ways.looked.ways.end() && looked->second == VWayLooked::Taken;
        if (periods.count > 1 || !MakesAPeriod(periods, today) || !taken)
            continue;
        const auto [start, end] = NewPeriodDays(key, records, periods, today);
        together.toMake[{key.table, key.trainType}].emplace(key.wayId,
                                                            way_change::VNewPeriodDays{DayText(start), DayText(end)});
        together.tried[key].holdsToday = sys_days(start) < sys_days(today) && sys_days(end) > sys_days(today);
    }
    return together;
}

// The new periods of the key's table (and train type), when not made yet: the ways of its keys tried a statement some
// dozens at a time, in the order of their ids (MakePeriodsOfWaysOnDays). Made at the table's first key tried, once
// the keys before it are told.
void MakeTogether(VIBDatabase& database, VIBTransaction& transaction, const PeriodKey& key, VTogether& together,
                  VWaysLooked& looked)
{
    const auto kind = together.toMake.find({key.table, key.trainType});
    if (kind == together.toMake.end())
        return;
    const VPeriodKind periods = PeriodKindOf(key);
    const std::unordered_map<std::int64_t, std::int64_t> made =
        MakePeriodsOfWaysOnDays(database, transaction, {"", periods.table, periods.trainType}, kind->second, looked);
    for (const auto& [way, id] : made)
        together.tried.at(PeriodKey{key.table, key.trainType, static_cast<std::int32_t>(way)}).id = id;
    together.toMake.erase(kind);
}
} // namespace

std::map<PeriodKey, std::int64_t>
UpdatePeriods(VIBDatabase& database, VIBTransaction& transaction, const std::set<PeriodKey>& periods,
              const std::vector<WayDistanceRecord>& records, const std::function<void()>& atKey,
              const std::chrono::year_month_day& today, const std::function<void(const PeriodKey&)>& atTake,
              std::set<std::int64_t>* waysRefused, const std::vector<std::int64_t>& waysToCome,
              std::set<PeriodKey>* made)
{
    std::map<PeriodKey, std::int64_t> currentIds;
    // The latest periods of every table's (and train type's) ways are read together; where that fails, those of each
    // table's ways, and where that fails too, each way's own query runs and tells its error. The keys come by table
    // and train type.
    std::vector<std::pair<PeriodKey, std::vector<std::int64_t>>> tables;
    std::map<PeriodKey, std::size_t> tableOf;
    for (const PeriodKey& key : periods)
    {
        if (tables.empty() || tables.back().first.table != key.table || tables.back().first.trainType != key.trainType)
            tables.push_back({key, {}});
        tables.back().second.push_back(key.wayId);
        tableOf.emplace(key, tables.size() - 1);
    }
    std::vector<std::map<std::int32_t, VLatestPeriods>> latest;
    std::vector<bool> readWhole(tables.size(), ReadLatestPeriodsOfKeys(database, transaction, tables, today, latest));
    for (std::size_t table = 0; table < tables.size(); ++table)
        if (!readWhole[table])
        {
            latest[table].clear();
            readWhole[table] = ReadLatestPeriods(database, transaction, tables[table].first, tables[table].second,
                                                 today, latest[table]);
            if (!readWhole[table])
                latest[table].clear();
        }
    // Where the reads of a table fail, each way's own query gives what they would, and the keys go on as read ahead:
    // their ways are taken in the order of their ids with the others. A key whose own query fails is left.
    std::set<PeriodKey> unread;
    for (const PeriodKey& key : periods)
        if (const std::size_t table = tableOf.at(key);
            !readWhole[table] && !ReadPeriodsOfWay(database, transaction, key, today, latest[table]))
            unread.insert(key);
    const auto read = [&](const PeriodKey& key) -> const std::map<std::int32_t, VLatestPeriods>*
    { return unread.contains(key) ? nullptr : &latest[tableOf.at(key)]; };
    VWaysTaken ways = TakeTheWays(database, transaction, periods, read, atTake, waysToCome);
    VTogether together = PlanTogether(periods, records, today, ways, read);
    for (const PeriodKey& key : periods)
    {
        atKey();
        if (unread.contains(key))
            continue;
        if (const auto tried = together.tried.find(key); tried != together.tried.end())
        {
            MakeTogether(database, transaction, key, together, ways.looked);
            if (tried->second.id)
            {
                if (tried->second.holdsToday)
                {
                    currentIds.emplace(key, *tried->second.id);
                    if (made != nullptr)
                        made->insert(key);
                }
                continue;
            }
            // The statement of its ways was refused: the way's periods as they stand now, a period made before the
            // refusal among them.
            if (!ReadPeriodsOfWay(database, transaction, key, today, latest[tableOf.at(key)]))
                continue;
        }
        std::wstring error;
        std::optional<std::int64_t> current;
        bool refused = false;
        const auto took = ways.taken.find(key);
        const VLatestPeriods& latestOfKey = LatestOf(latest[tableOf.at(key)], key);
        UpdatePeriodAfter(database, transaction, key, records, latestOfKey, error, current, today, refused,
                          &ways.looked, took == ways.taken.end() ? std::nullopt : std::optional<bool>(took->second));
        if (!error.empty())
            WriteLog(LogLevelError, error);
        if (current)
            currentIds.emplace(key, *current);
        if (current && made != nullptr && MakesAPeriod(latestOfKey, today))
            made->insert(key);
        if (refused && waysRefused != nullptr)
            waysRefused->insert(key.wayId);
    }
    if (waysRefused != nullptr)
        for (const auto& [key, took] : ways.taken)
            if (!took)
                waysRefused->insert(key.wayId);
    return currentIds;
}
