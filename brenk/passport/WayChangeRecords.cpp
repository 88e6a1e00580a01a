#include "brenk/passport/WayChangeRecords.h"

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

#include <algorithm>
#include <locale>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// How long the bring-up waits for what another program holds before it leaves the triggers for the next import.
constexpr unsigned char TriggerLockWaitSeconds = 5;

// The trigger of the kilometres, whose body records no update of the cached start alone.
const char KmTrigger[] = "WC_TPL_NST_KM";

// The bodies as sql/create.sql writes them, its comments left out (they are no part of what a trigger does).
const std::string Declare = "DECLARE VARIABLE way_id BIGINT;\nBEGIN\n";
const std::string DeclareBoth = "DECLARE VARIABLE way_id BIGINT;\nDECLARE VARIABLE left_way_id BIGINT;\nBEGIN\n";
const std::string ColumnWay = "  way_id = COALESCE(new.adm_way_id, old.adm_way_id);\n";
const std::string End = "END";
// What today's bodies have and those of the last release and of the earlier bring-up lack: the two ways compared, to
// record the lower id first.
const char TodaysMark[] = "left_way_id < way_id";

// The record of the way in the variable, where the way is there, indented by the blanks.
std::string Record(const std::string& variable, const std::string& indent)
{
    return indent + "IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :" + variable + ")) THEN\n" + indent +
           "  UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:" + variable +
           ", CURRENT_TIMESTAMP)\n" + indent + "    MATCHING (adm_way_id);\n";
}

const std::string RecordWay = Record("way_id", "  ");

// The way that a row or period joins and the one it leaves, the lower id first: the imports take ways in the order
// of their ids, so that a move by hand beside an import waits for it and never locks against it.
const std::string RecordWays = std::string("  IF (") + TodaysMark + ") THEN\n" + Record("left_way_id", "    ") +
                               RecordWay + "  IF (left_way_id > way_id) THEN\n" + Record("left_way_id", "    ");

const std::string ColumnLeftWay =
    "  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN\n    left_way_id = old.adm_way_id;\n";

// The earlier bring-up's record of the way a period leaves, after the one it joins.
const std::string EarlierRecordLeftWay =
    "  IF (UPDATING AND old.adm_way_id IS DISTINCT FROM new.adm_way_id\n"
    "      AND EXISTS (SELECT 1 FROM adm_way w WHERE w.id = old.adm_way_id)) THEN\n"
    "    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (old.adm_way_id, CURRENT_TIMESTAMP)\n"
    "      MATCHING (adm_way_id);\n";

// The period table of a table of rows and the rows' column of it, as the row's trigger names them.
struct VRowPeriod
{
    std::string table;
    std::string column;
};

const VRowPeriod KmPeriod{"tpl_nst_km_period", "tpl_nst_km_period_id"};

std::string RowWay(const VRowPeriod& period)
{
    return "  SELECT p.adm_way_id FROM " + period.table + " p WHERE p.id = COALESCE(new." + period.column + ", old." +
           period.column + ") INTO :way_id;\n";
}

std::string RowLeftWay(const VRowPeriod& period)
{
    return "  IF (UPDATING AND old." + period.column + " IS DISTINCT FROM new." + period.column +
           ") THEN\n    SELECT p.adm_way_id FROM " + period.table + " p WHERE p.id = old." + period.column +
           " INTO :left_way_id;\n";
}

// The earlier bring-up's record of the way of the period that a row leaves, after the one it joins.
std::string EarlierRecordLeftPeriodWay(const VRowPeriod& period)
{
    return "  IF (UPDATING AND old." + period.column + " IS DISTINCT FROM new." + period.column +
           ") THEN\n  BEGIN\n    SELECT p.adm_way_id FROM " + period.table + " p WHERE p.id = old." + period.column +
           " INTO :way_id;\n" + RecordWay + "  END\n";
}

// The forms of a body: the last release's records the way joined alone, the earlier bring-up's the way left after it,
// today's both with the lower id first.
enum class VBodyForm
{
    Release,
    EarlierBringUp,
    Today,
};

std::string WayColumnBody(VBodyForm form)
{
    switch (form)
    {
    case VBodyForm::Release:
        return Declare + ColumnWay + RecordWay + End;
    case VBodyForm::EarlierBringUp:
        return Declare + ColumnWay + RecordWay + EarlierRecordLeftWay + End;
    case VBodyForm::Today:
        break;
    }
    return DeclareBoth + ColumnWay + ColumnLeftWay + RecordWays + End;
}

// What a row's body records, after the way of its period is known (and, in the kilometres', the update of the cached
// start alone has left).
std::string RowRecords(const VRowPeriod& period, VBodyForm form)
{
    switch (form)
    {
    case VBodyForm::Release:
        return RowWay(period) + RecordWay + End;
    case VBodyForm::EarlierBringUp:
        return RowWay(period) + RecordWay + EarlierRecordLeftPeriodWay(period) + End;
    case VBodyForm::Today:
        break;
    }
    return RowWay(period) + RowLeftWay(period) + RecordWays + End;
}

std::string RowBody(const VRowPeriod& period, VBodyForm form)
{
    return (form == VBodyForm::Today ? DeclareBoth : Declare) + RowRecords(period, form);
}

// An update of the cached start alone, or of nothing, records nothing; every other column of the table is compared, the
// road column where the table has it (a database of the last release gains it with the EKASUI imports' structure).
std::string KmBody(bool roadColumn, VBodyForm form)
{
    return (form == VBodyForm::Today ? DeclareBoth : Declare) +
           "  IF (UPDATING AND new.id = old.id\n"
           "      AND new.tpl_nst_km_period_id = old.tpl_nst_km_period_id AND new.km IS NOT DISTINCT FROM old.km\n"
           "      AND new.start_m IS NOT DISTINCT FROM old.start_m AND new.end_m IS NOT DISTINCT FROM old.end_m\n"
           "      AND new.len IS NOT DISTINCT FROM old.len AND new.rowstamp IS NOT DISTINCT FROM old.rowstamp\n"
           "      AND new.bpd_id IS NOT DISTINCT FROM old.bpd_id" +
           (roadColumn ? "\n      AND new.ekasui_road_id IS NOT DISTINCT FROM old.ekasui_road_id" : "") +
           ") THEN\n    EXIT;\n" + RowRecords(KmPeriod, form);
}

// The period that a row's trigger of the last release's form names (its source spaced), if it names one by plain
// names: the text between the fixed words of its lookup of the way.
std::optional<VRowPeriod> NamedPeriod(const std::string& spaced)
{
    const auto between = [&spaced](const std::string& before, const std::string& after, std::size_t& at)
    {
        const std::size_t start = spaced.find(before, at);
        const std::size_t end = start == std::string::npos ? start : spaced.find(after, start + before.size());
        if (end == std::string::npos)
            return std::string();
        at = end + after.size();
        const std::string name = spaced.substr(start + before.size(), end - start - before.size());
        return std::all_of(name.begin(), name.end(),
                           [](char c) { return std::isalnum(c, std::locale::classic()) || c == '_'; })
                   ? name
                   : std::string();
    };
    std::size_t at = 0;
    VRowPeriod period;
    period.table = between("SELECT p.adm_way_id FROM ", " p WHERE p.id = COALESCE(new.", at);
    period.column = between("", ", old.", at);
    if (period.table.empty() || period.column.empty())
        return std::nullopt;
    return period;
}

// A trigger of the way's change as the database holds it.
struct VWayChangeTrigger
{
    std::string name;
    // Empty where the source is too long to be one of the suite's.
    std::string source;
};

struct VWayChangeTriggers
{
    std::vector<VWayChangeTrigger> triggers;
    bool kmRoadColumn = false;
};

// Those of the kilometres' trigger, of the tables that name their way (the periods, the curve points, the line classes
// and the test runs) and of the tables of rows under a period (each on the table its name gives) whose source lacks
// what today's body has (one that has it is today's or the user's own, and is left as it is), with whether the
// kilometres have the road column: one query, as every import asks this before it starts, which gives no row once
// the database is brought up.
VWayChangeTriggers ReadTriggers(VIBDatabase& database, VIBTransaction& transaction)
{
    const VStructureLook look = WayChangeRecordsLook();
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction,
                                   "select trim(t.rdb$trigger_name), case when char_length(t.rdb$trigger_source) <= "
                                   "4000 then cast(t.rdb$trigger_source as varchar(4000)) end, c.road " +
                                       look.rows + " order by 1",
                                   look.params, rows);
    VWayChangeTriggers found;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const VIBField& source = rows.GetField(row, 1);
        found.triggers.push_back(
            {WStringToString(rows.GetField(row, 0).GetText(std::locale::classic())),
             source.IsNull() ? std::string() : WStringToString(source.GetText(std::locale::classic()))});
        found.kmRoadColumn = rows.GetField(row, 2).GetInt() != 0;
    }
    return found;
}

// The same in a read-only transaction of its own.
VWayChangeTriggers ReadTriggers(VIBDatabase& database)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard scope(database, transaction);
    VWayChangeTriggers found = ReadTriggers(database, transaction);
    scope.Commit();
    return found;
}

std::string QuotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name)
        quoted += c == '"' ? std::string(2, c) : std::string(1, c);
    return quoted + "\"";
}

// A trigger to be given today's body.
struct VTriggerBringUp
{
    std::string name;
    std::string body;
};

// Today's body of a trigger whose source (spaced) is the last release's or the earlier bring-up's; none for any other
// source.
std::optional<std::string> TodaysBody(const VWayChangeTrigger& trigger, const std::string& spaced, bool kmRoadColumn)
{
    if (trigger.name == KmTrigger)
    {
        // The kilometres' trigger brought up before the table had the road column compares it too once it has.
        for (const std::string& known : {RowBody(KmPeriod, VBodyForm::Release), KmBody(false, VBodyForm::EarlierBringUp),
                                         KmBody(true, VBodyForm::EarlierBringUp), KmBody(false, VBodyForm::Today)})
            if (spaced == SpacedTriggerSource(known))
                return KmBody(kmRoadColumn, VBodyForm::Today);
        return std::nullopt;
    }
    for (const VBodyForm form : {VBodyForm::Release, VBodyForm::EarlierBringUp})
    {
        if (spaced == SpacedTriggerSource(WayColumnBody(form)))
            return WayColumnBody(VBodyForm::Today);
        if (const std::optional<VRowPeriod> period = NamedPeriod(spaced);
            period && spaced == SpacedTriggerSource(RowBody(*period, form)))
            return RowBody(*period, VBodyForm::Today);
    }
    return std::nullopt;
}

// Tells in the program log that the trigger, whose source is neither the last release's nor today's, is left as the
// user made it: once a program run for each database and source, not at every import (each run's log tells it once).
void TellUsersOwn(const VIBDatabase& database, const VWayChangeTrigger& trigger)
{
    static std::mutex toldMutex;
    static std::set<std::string> told;
    {
        const std::lock_guard<std::mutex> lock(toldMutex);
        if (!told.insert(database.GetServer() + '\n' + database.GetPath() + '\n' + trigger.name + '\n' + trigger.source)
                 .second)
            return;
    }
    VLogStream(LogLevelInfo) << L"Триггер " << StringToWString(trigger.name)
                             << L" не совпадает с триггером прежнего выпуска (изменён или создан пользователем) и "
                                L"оставлен как есть";
}

// Those of the triggers whose source is the last release's, with their bodies of today; the others, neither the
// last release's nor today's, are logged as the user's.
std::vector<VTriggerBringUp> ToBringUp(const VIBDatabase& database, const VWayChangeTriggers& found)
{
    std::vector<VTriggerBringUp> bringUps;
    for (const VWayChangeTrigger& trigger : found.triggers)
    {
        if (std::optional<std::string> today =
                TodaysBody(trigger, SpacedTriggerSource(trigger.source), found.kmRoadColumn))
            bringUps.push_back({trigger.name, std::move(*today)});
        else
            TellUsersOwn(database, trigger);
    }
    return bringUps;
}

void GiveTodaysBodies(VIBDatabase& database, const std::vector<VTriggerBringUp>& bringUps)
{
    VIBTransaction transaction;
    database.StartTransactionWaitingAtMost(transaction, TriggerLockWaitSeconds);
    VIBTransactionGuard scope(database, transaction);
    // The names come from the database's own catalogue, quoted as the server reads a name.
    for (const VTriggerBringUp& bringUp : bringUps)
        database.ExecuteImmediate(transaction,
                                  ("alter trigger " + QuotedName(bringUp.name) + " AS\n" + bringUp.body).c_str());
    scope.Commit();
}
// Whether another program that brings the database up at the same time gave every trigger today's body meanwhile.
bool BroughtUpMeanwhile(VIBDatabase& database)
{
    try
    {
        return ToBringUp(database, ReadTriggers(database)).empty();
    }
    catch (...)
    {
        return false;
    }
}
} // namespace

std::wstring BringUpWayChangeRecords(VIBDatabase& database, bool* todays)
{
    const std::vector<VTriggerBringUp> bringUps = ToBringUp(database, ReadTriggers(database));
    // Every trigger brought up, here or by another program meanwhile, leaves none to bring up.
    if (todays != nullptr)
        *todays = true;
    if (bringUps.empty())
        return {};
    try
    {
        GiveTodaysBodies(database, bringUps);
    }
    catch (...)
    {
        const std::wstring why = CurrentErrorText(VErrorText::FullText);
        const bool meanwhile = BroughtUpMeanwhile(database);
        if (todays != nullptr)
            *todays = meanwhile;
        if (meanwhile)
        {
            const std::wstring line = L"Триггеры учёта изменений путей обновлены другой программой во время этого "
                                      L"импорта";
            VLogStream(LogLevelInfo) << line << L" (" << why << L")";
            return line;
        }
        const std::wstring line =
            (boost::wformat(L"Триггеры учёта изменений путей прежнего выпуска (%d) не обновлены: %s. Изменения "
                            L"путей отмечаются как прежде; обновление будет повторено при следующем импорте") %
             bringUps.size() % why)
                .str();
        VLogStream(LogLevelWarn) << line;
        return line;
    }
    const std::wstring line = (boost::wformat(L"Структура БД обновлена: триггеры учёта изменений путей (%d) не "
                                              L"отмечают пересчёт начал километров и отмечают оба пути периода или "
                                              L"строки, перенесённых на другой путь") %
                               bringUps.size())
                                  .str();
    VLogStream(LogLevelInfo) << line;
    return line;
}

VStructureLook WayChangeRecordsLook()
{
    const std::string wayColumn = "exists (select 1 from rdb$relation_fields w where w.rdb$relation_name = "
                                  "t.rdb$relation_name and w.rdb$field_name = 'ADM_WAY_ID')";
    return {
        "from rdb$triggers t cross join (select count(*) road from rdb$relation_fields f where f.rdb$relation_name "
        "= ? and f.rdb$field_name = ?) c where coalesce(t.rdb$system_flag, 0) = 0 and t.rdb$trigger_name starting "
        "with 'WC_' and t.rdb$relation_name = substring(t.rdb$trigger_name from 4) and ((t.rdb$trigger_name = ? and "
        "(t.rdb$trigger_source not containing ? or (c.road > 0 and t.rdb$trigger_source not containing "
        "'ekasui_road_id'))) or (t.rdb$trigger_name <> ? and t.rdb$trigger_source not containing ? and (" +
            wayColumn + " or t.rdb$trigger_source containing 'p.adm_way_id FROM')))",
        {MakeTextParam(L"TPL_NST_KM"), MakeTextParam(L"EKASUI_ROAD_ID"), MakeTextParam(StringToWString(KmTrigger)),
         MakeTextParam(StringToWString(TodaysMark)), MakeTextParam(StringToWString(KmTrigger)),
         MakeTextParam(StringToWString(TodaysMark))}};
}

std::string SpacedTriggerSource(const std::string& source)
{
    std::string spaced;
    bool blank = false;
    for (std::size_t at = 0; at < source.size(); ++at)
    {
        if (source.compare(at, 2, "--") == 0)
        {
            at = std::min(source.find('\n', at), source.size()) - 1;
            blank = true;
            continue;
        }
        const char c = source[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            blank = true;
            continue;
        }
        if (blank && !spaced.empty())
            spaced += ' ';
        blank = false;
        spaced += c;
    }
    if (spaced.starts_with("AS ") || spaced.starts_with("as "))
        spaced.erase(0, 3);
    return spaced;
}
