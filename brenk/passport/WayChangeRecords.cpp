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
#include <optional>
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
const std::string RecordWay = "  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN\n"
                              "    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, "
                              "CURRENT_TIMESTAMP)\n      MATCHING (adm_way_id);\n";
const std::string ColumnWay = "  way_id = COALESCE(new.adm_way_id, old.adm_way_id);\n";
const std::string RecordLeftWay =
    "  IF (UPDATING AND old.adm_way_id IS DISTINCT FROM new.adm_way_id\n"
    "      AND EXISTS (SELECT 1 FROM adm_way w WHERE w.id = old.adm_way_id)) THEN\n"
    "    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (old.adm_way_id, CURRENT_TIMESTAMP)\n"
    "      MATCHING (adm_way_id);\n";
const std::string End = "END";
// What a row's trigger of today has and the last release's lacks: the way of the period that the row leaves.
const char LeftPeriodMark[] = "p.id = old.";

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

std::string RecordLeftPeriodWay(const VRowPeriod& period)
{
    return "  IF (UPDATING AND old." + period.column + " IS DISTINCT FROM new." + period.column +
           ") THEN\n  BEGIN\n    SELECT p.adm_way_id FROM " + period.table + " p WHERE " + LeftPeriodMark +
           period.column + " INTO :way_id;\n" + RecordWay + "  END\n";
}

std::string ReleaseWayColumnBody()
{
    return Declare + ColumnWay + RecordWay + End;
}

std::string WayColumnBody()
{
    return Declare + ColumnWay + RecordWay + RecordLeftWay + End;
}

std::string ReleaseRowBody(const VRowPeriod& period)
{
    return Declare + RowWay(period) + RecordWay + End;
}

std::string RowBody(const VRowPeriod& period)
{
    return Declare + RowWay(period) + RecordWay + RecordLeftPeriodWay(period) + End;
}

// An update of the cached start alone, or of nothing, records nothing; every other column of the table is compared, the
// road column where the table has it (a database of the last release gains it with the EKASUI imports' structure).
std::string KmBody(bool roadColumn)
{
    return Declare +
           "  IF (UPDATING AND new.id = old.id\n"
           "      AND new.tpl_nst_km_period_id = old.tpl_nst_km_period_id AND new.km IS NOT DISTINCT FROM old.km\n"
           "      AND new.start_m IS NOT DISTINCT FROM old.start_m AND new.end_m IS NOT DISTINCT FROM old.end_m\n"
           "      AND new.len IS NOT DISTINCT FROM old.len AND new.rowstamp IS NOT DISTINCT FROM old.rowstamp\n"
           "      AND new.bpd_id IS NOT DISTINCT FROM old.bpd_id" +
           (roadColumn ? "\n      AND new.ekasui_road_id IS NOT DISTINCT FROM old.ekasui_road_id" : "") +
           ") THEN\n    EXIT;\n" + RowWay(KmPeriod) + RecordWay + RecordLeftPeriodWay(KmPeriod) + End;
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

// The text with its line comments left out and every run of blanks and line breaks one space, without the AS
// that the server may keep before the body: two sources of the same trigger compare equal whatever their layout.
std::string Spaced(const std::string& source)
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
VWayChangeTriggers ReadTriggers(VIBDatabase& database)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard scope(database, transaction);
    VIBDataHandlerParameter rows;
    const std::string wayColumn = "exists (select 1 from rdb$relation_fields w where w.rdb$relation_name = "
                                  "t.rdb$relation_name and w.rdb$field_name = 'ADM_WAY_ID')";
    database.QueryWithParams(
        transaction,
        ("select trim(t.rdb$trigger_name), case when char_length(t.rdb$trigger_source) <= 4000 then "
         "cast(t.rdb$trigger_source as varchar(4000)) end, c.road from rdb$triggers t cross join (select count(*) road "
         "from rdb$relation_fields f where f.rdb$relation_name = ? and f.rdb$field_name = ?) c where "
         "coalesce(t.rdb$system_flag, 0) = 0 and t.rdb$trigger_name starting with 'WC_' and t.rdb$relation_name = "
         "substring(t.rdb$trigger_name from 4) and ((t.rdb$trigger_name = ? and (t.rdb$trigger_source not containing "
         "? or (c.road > 0 and t.rdb$trigger_source not containing 'ekasui_road_id'))) or (t.rdb$trigger_name <> ? and "
         "((" +
         wayColumn +
         " and t.rdb$trigger_source not containing 'old.adm_way_id IS DISTINCT FROM new.adm_way_id') or (not " +
         wayColumn +
         " and t.rdb$trigger_source containing 'p.adm_way_id FROM' and t.rdb$trigger_source not containing ?)))) "
         "order by 1")
            .c_str(),
        {MakeTextParam(L"TPL_NST_KM"), MakeTextParam(L"EKASUI_ROAD_ID"), MakeTextParam(StringToWString(KmTrigger)),
         MakeTextParam(StringToWString(LeftPeriodMark)), MakeTextParam(StringToWString(KmTrigger)),
         MakeTextParam(StringToWString(LeftPeriodMark))},
        rows);
    VWayChangeTriggers found;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const VIBField& source = rows.GetField(row, 1);
        found.triggers.push_back(
            {WStringToString(rows.GetField(row, 0).GetText(std::locale::classic())),
             source.IsNull() ? std::string() : WStringToString(source.GetText(std::locale::classic()))});
        found.kmRoadColumn = rows.GetField(row, 2).GetInt() != 0;
    }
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

// Today's body of a trigger whose source (spaced) is the last release's; none for any other source.
std::optional<std::string> TodaysBody(const VWayChangeTrigger& trigger, const std::string& spaced, bool kmRoadColumn)
{
    if (trigger.name == KmTrigger)
    {
        // The kilometres' trigger brought up before the table had the road column compares it too once it has.
        if (spaced == Spaced(ReleaseRowBody(KmPeriod)) || (kmRoadColumn && spaced == Spaced(KmBody(false))))
            return KmBody(kmRoadColumn);
        return std::nullopt;
    }
    if (spaced == Spaced(ReleaseWayColumnBody()))
        return WayColumnBody();
    if (const std::optional<VRowPeriod> period = NamedPeriod(spaced);
        period && spaced == Spaced(ReleaseRowBody(*period)))
        return RowBody(*period);
    return std::nullopt;
}

// Those of the triggers whose source is the last release's, with their bodies of today; the others, neither the
// last release's nor today's, are logged as the user's.
std::vector<VTriggerBringUp> ToBringUp(const VWayChangeTriggers& found)
{
    std::vector<VTriggerBringUp> bringUps;
    for (const VWayChangeTrigger& trigger : found.triggers)
    {
        if (std::optional<std::string> today = TodaysBody(trigger, Spaced(trigger.source), found.kmRoadColumn))
            bringUps.push_back({trigger.name, std::move(*today)});
        else
            VLogStream(LogLevelInfo) << L"Триггер " << StringToWString(trigger.name)
                                     << L" не совпадает с триггером прежнего выпуска (изменён или создан "
                                        L"пользователем) и оставлен как есть";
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
        return ToBringUp(ReadTriggers(database)).empty();
    }
    catch (...)
    {
        return false;
    }
}
} // namespace

std::wstring BringUpWayChangeRecords(VIBDatabase& database)
{
    const std::vector<VTriggerBringUp> bringUps = ToBringUp(ReadTriggers(database));
    if (bringUps.empty())
        return {};
    try
    {
        GiveTodaysBodies(database, bringUps);
    }
    catch (...)
    {
        const std::wstring why = CurrentErrorText(VErrorText::FullText);
        if (BroughtUpMeanwhile(database))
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
