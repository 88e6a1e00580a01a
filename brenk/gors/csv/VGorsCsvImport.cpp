#include "brenk/gors/csv/VGorsCsvImport.h"

#include "brenk/gors/csv/GorsCsvPeriods.h"
#include "brenk/gors/csv/GorsCsvTables.h"
#include "brenk/gors/csv/GorsCsvUtf8.h"

#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/threads/VWorkerThread.h"
#include "brenk/gors/package/ImportSummaryBox.h"
#include "brenk/passport/ImportHoldTable.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/VImportHold.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/WayChangeRecords.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dbfunc/VNstKmCacheDeferral.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBSavepoint.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"

#include <wx/filedlg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace
{
const wchar_t* const kTitle = L"Импорт паспортных данных ГОРС (CSV)";

// The worker that frees the rows of the imports once they are told: an import hands its rows in and returns without
// waiting until they are freed (tens of thousands of rows with their values take milliseconds); the rows of the next
// import wait for those of the one before, and the program's end joins it.
VWorkerThread& RowsFreeing()
{
    static VWorkerThread worker;
    return worker;
}

std::wstring ErrorText(const VIBDatabase& database)
{
    return StringToWString(database.GetErrorText());
}

std::wstring Wide(const std::string& text)
{
    return StringToWString(text);
}

VCsvLine SplitLine(const std::string& bytes)
{
    const std::wstring text = Utf8ToWString(bytes);
    // Each cell is made once, without the blanks at its ends (as Trim leaves them out).
    constexpr std::wstring_view blanks = L" \t\n\v\f\r";
    VCsvLine cells;
    for (std::size_t start = 0;;)
    {
        const std::size_t end = std::min(text.find(L';', start), text.size());
        const std::wstring_view cell = std::wstring_view(text).substr(start, end - start);
        const std::size_t first = cell.find_first_not_of(blanks);
        cells.emplace_back(first == std::wstring_view::npos
                               ? std::wstring_view()
                               : cell.substr(first, cell.find_last_not_of(blanks) - first + 1));
        if (end == text.size())
            return cells;
        start = end + 1;
    }
}

// "Всего занесено 2 записи", or with failures "При занесении данных неудачей закончились операции: F из N [P%]".
std::wstring TotalsText(const VGorsCsvTotals& totals)
{
    if (totals.failures == 0)
        return L"Всего занесено " + CountedText(totals.rows, {L"запись", L"записи", L"записей"});
    return L"При занесении данных неудачей закончились операции: " + std::to_wstring(totals.failures) + L" из " +
           std::to_wstring(totals.rows) + L" [" + std::to_wstring(totals.failures * 100 / totals.rows) + L"%]";
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix, std::size_t minimum)
{
    return text.size() >= minimum && text.compare(0, prefix.size(), prefix) == 0;
}

// Whether the line's first cell begins a direction's lines.
bool IsDirectionLine(const std::wstring& first)
{
    return StartsWith(first, L"Направление:", 20) || StartsWith(first, L"Напр.:", 6);
}

// The direction's and way's codes that a direction's line gives, where it gives them: direction keeps what it held
// when the line gives none, and way is set once a direction is known.
void ReadDirectionLine(const VCsvLine& line, std::wstring& direction, std::wstring& way)
{
    const std::wstring& first = line.front();
    const std::size_t open = first.find(L'(');
    const std::size_t start = open == std::wstring::npos ? 0 : open + 1;
    const std::size_t close = first.find(L')');
    if (close != std::wstring::npos && close >= start + 2)
        direction = first.substr(start, close - start);
    if (!direction.empty() && line.size() >= 2 && StartsWith(line[1], L"Путь", 6))
        way = line[1].substr(5);
}

// Whether the line is a direction's or a station's, which set the direction's and way's codes: a station's lines end
// the direction's before them, and clear both.
bool ReadWayCodes(const VCsvLine& line, std::wstring& direction, std::wstring& way)
{
    if (IsDirectionLine(line.front()))
        ReadDirectionLine(line, direction, way);
    else if (StartsWith(line.front(), L"Станция:", 8))
    {
        direction.clear();
        way.clear();
    }
    else
        return false;
    return true;
}

const VGorsCsvKind* KindOf(int key)
{
    for (const VGorsCsvKind& kind : GorsCsvKinds())
        if (kind.key == key)
            return &kind;
    return nullptr;
}
} // namespace

const std::vector<VGorsCsvKind>& GorsCsvKinds()
{
    static const std::vector<VGorsCsvKind> kinds{
        {1, L"Нестандартные километры", ImportCsvNonStandardKm},
        {2, L"Несуществующие километры", ImportCsvMissingKm},
        {3, L"Мосты и тоннели", ImportCsvStructures},
        {4, L"Кривые участки пути", ImportCsvCurves},
        {5, L"Раздельные пункты", ImportCsvDividingPoints},
        {6, L"Установленные по приказу начальника дороги скорости движения", ImportCsvOrderedSpeeds},
        {7, L"Стрелочные переводы", ImportCsvSwitches},
        {8, L"Уравнительные приборы", ImportCsvEqualizingDevices},
        {9, L"Участки пути с железобетонными шпалами", ImportCsvCrossties},
        {10, L"Содержание прямых участков пути по шаблону", ImportCsvGaugeNorms},
        {11, L"Прямые участки пути с \"возвышенной\" нитью", ImportCsvRaisedRails},
        {12, L"Прямые участки пути с левой рихтовочной нитью", ImportCsvLeftAlignments},
        {13, L"Контрольные участки", ImportCsvCheckSections},
        {14, L"Изостыки", ImportCsvInsulatedJoints},
        {15, L"Виды ремонта", ImportCsvRepairs},
        {16, L"Стыковые скрепления", ImportCsvJointFastenings},
        {17, L"Категория пути", ImportCsvWayCategories},
    };
    return kinds;
}

std::wstring JoinFields(const VCsvLine& line)
{
    std::wstring text;
    for (const std::wstring& cell : line)
        text += cell + L"; ";
    return text;
}

VGorsCsvRun::VGorsCsvRun(VIBDatabase& database, VIBTransaction& transaction, VProgressInterface* progress)
    : database(database), transaction(transaction), progress(progress),
      window(progress, [this] { this->progress->SetPosition(0, barPosition); }), day(DayOf(VDateTime::Now())),
      today(DayText(day))
{
}

void VGorsCsvRun::Message(const std::wstring& text)
{
    if (!window.Due())
        return;
    progress->SetMessage(0, text);
    window.Show();
}

void VGorsCsvRun::StartBar(std::size_t range)
{
    barPosition = 0;
    if (progress == nullptr)
        return;
    progress->SetPosition(0, 0);
    progress->SetRange(0, static_cast<unsigned>(range));
}

void VGorsCsvRun::Step()
{
    ++barPosition;
    window.Show();
}

void VGorsCsvRun::StopIfAsked()
{
    window.AtRow();
}

void VGorsCsvRun::ReadStructure()
{
    const std::string query =
        "select adm_direction.code, adm_way.code, adm_distantion.code, adm_way.id,\n"
        "tpl_dist_section.start_km, tpl_dist_section.start_m, tpl_dist_section.end_km, tpl_dist_section.end_m,\n"
        "tpl_dist_section_period.start_date, tpl_dist_section_period.end_date\n"
        "from adm_direction inner join adm_way on adm_direction.id = adm_way.adm_direction_id "
        "inner join tpl_dist_section_period on tpl_dist_section_period.adm_way_id = adm_way.id "
        "inner join tpl_dist_section on tpl_dist_section.tpl_dist_section_period_id = tpl_dist_section_period.id "
        "inner join adm_distantion on tpl_dist_section.adm_distantion_id = adm_distantion.id\n"
        "where tpl_dist_section_period.start_date < '" +
        today + "' and tpl_dist_section_period.end_date > '" + today +
        "' order by adm_direction.code, adm_way.code, adm_distantion.code, tpl_dist_section.start_km, "
        "tpl_dist_section.start_m;";
    VIBDataHandlerParameter rows;
    try
    {
        database.ExecuteQuery(transaction, query.c_str(), rows);
    }
    catch (const std::exception&)
    {
        if (database.IsLost())
            throw;
        WriteLog(LogLevelError, L"Ошибка БД: " + Wide(query) + L"\n\n" + ErrorText(database));
        return;
    }
    const std::locale classic = std::locale::classic();
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const auto text = [&](std::size_t column)
        {
            const VIBField& field = rows.GetField(row, column);
            return field.IsNull() ? std::wstring() : field.GetText(classic);
        };
        // A kilometre far beyond any way's (a number near the column's limits) would make a grid of billions of
        // kilometres whose counting overflows: the section is refused with its message, as if it were not stored.
        const std::int64_t startKm = rows.GetField(row, 4).GetInt();
        const std::int64_t endKm = rows.GetField(row, 6).GetInt();
        if (std::abs(startKm) > kMostKm || std::abs(endKm) > kMostKm)
        {
            WriteLog(LogLevelError, L"Участок ПЧ-" + text(2) + L" на направлении " + text(0) + L" путь " + text(1) +
                                        L" от км " + std::to_wstring(startKm) + L" до км " + std::to_wstring(endKm) +
                                        L" не учтён: номер километра больше " + std::to_wstring(kMostKm) +
                                        L" по модулю");
            continue;
        }
        const DistanceSection section{
            static_cast<std::int32_t>(startKm), static_cast<float>(rows.GetField(row, 5).GetDouble()),
            static_cast<std::int32_t>(endKm), static_cast<float>(rows.GetField(row, 7).GetDouble())};
        if (!records.empty() && records.back().SameKey(text(0), text(1), text(2)))
        {
            records.back().AddSection(section);
            continue;
        }
        WayDistanceRecord record;
        record.directionCode = text(0);
        record.wayCode = text(1);
        record.distanceCode = text(2);
        record.wayId = static_cast<std::int32_t>(rows.GetField(row, 3).GetInt());
        record.startDate = VDateTime::FromTm(rows.GetField(row, 8).ToDateTime());
        record.endDate = VDateTime::FromTm(rows.GetField(row, 9).ToDateTime());
        record.AddSection(section);
        records.push_back(std::move(record));
    }
    SetForeignSections(records);
    for (std::size_t index = 0; index < records.size(); ++index)
    {
        const WayDistanceRecord& record = records[index];
        recordsByKey.emplace(std::make_tuple(record.directionCode, record.wayCode, record.distanceCode), index);
        recordsOfWays[record.wayId].push_back(index);
    }
}

WayDistanceRecord* VGorsCsvRun::FindRecord()
{
    TakeAsWholeLine();
    const auto found = recordsByKey.find(std::make_tuple(directionCode, wayCode, distanceCode));
    if (found == recordsByKey.end())
    {
        WriteLog(LogLevelError, MissingSectionText(directionCode, wayCode, distanceCode));
        return nullptr;
    }
    ++recordsLookedAt;
    lineRecord = found->second;
    WayDistanceRecord& record = records[lineRecord];
    // A record whose descriptions leave sections out has their whole list in the log once, at its first line.
    if (sectionsTold.insert(lineRecord).second)
        for (const std::wstring& text : record.DescribeAllSections())
            WriteLog(LogLevelInfo, text);
    return &record;
}

std::set<std::int32_t> VGorsCsvRun::KmsKeptOnWay(std::int32_t wayId)
{
    std::set<std::int32_t> kept;
    if (const auto way = recordsOfWays.find(wayId); way != recordsOfWays.end())
        for (const std::size_t index : way->second)
        {
            ++recordsLookedAt;
            kept.insert(records[index].keptKms.begin(), records[index].keptKms.end());
        }
    return kept;
}

bool VGorsCsvRun::WayKeepsKm(std::int32_t wayId, std::int32_t km)
{
    const auto way = recordsOfWays.find(wayId);
    return way != recordsOfWays.end() && std::any_of(way->second.begin(), way->second.end(),
                                                     [&](std::size_t index)
                                                     {
                                                         ++recordsLookedAt;
                                                         return records[index].keptKms.contains(km);
                                                     });
}

void VGorsCsvRun::FillKmGridFromDatabase(WayDistanceRecord& record, std::int32_t first, std::int32_t last)
{
    // One query of the stored kilometres from the grid's first to its last: a grid of many kilometres costs no
    // request a kilometre. Of a kilometre stored twice (with a length and as missing) the row written last counts, as
    // in the database's coordinates, so the rows come newest first.
    const std::string query = "select tpl_nst_km.km, tpl_nst_km.len from tpl_nst_km inner join tpl_nst_km_period on "
                              "tpl_nst_km_period.id = tpl_nst_km.tpl_nst_km_period_id where "
                              "tpl_nst_km_period.adm_way_id = ? and tpl_nst_km.km between ? and ? and "
                              "tpl_nst_km_period.start_date < ? and tpl_nst_km_period.end_date > ? "
                              "order by tpl_nst_km.id desc";
    VIBDataHandlerParameter rows;
    try
    {
        database.QueryCachedWithParams(transaction, query,
                                       {MakeInt64Param(record.wayId), MakeInt32Param(first), MakeInt32Param(last),
                                        MakeTextParam(Wide(today)), MakeTextParam(Wide(today))},
                                       rows);
    }
    catch (const std::exception&)
    {
        if (database.IsLost())
            throw;
        WriteLog(LogLevelError, L"Ошибка БД: " + Wide(query) + L"\n\n" + ErrorText(database));
        return;
    }
    std::set<std::int32_t> found;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        const VIBField& km = rows.GetField(row, 0);
        const VIBField& length = rows.GetField(row, 1);
        if (km.IsNull())
            continue;
        const auto at = record.kmGrid.find(static_cast<std::int32_t>(km.GetInt()));
        if (at == record.kmGrid.end() || !found.insert(at->first).second)
            continue;
        // A row of no given length is a kilometre of the standard length to the database's coordinates, not a
        // missing one (of length 0): its length stays unknown here, and the grid's completion gives the standard one.
        if (!length.IsNull())
            at->second = static_cast<std::int32_t>(length.GetInt());
    }
}

void VGorsCsvRun::CompleteKmGrid(WayDistanceRecord& record)
{
    if (record.IsKmGridComplete() || record.CompleteKmGrid(false))
        return;
    WriteLog(LogLevelWarn, record.Describe() + L": заполнение км сетки из базы данных");
    if (!record.kmGrid.empty())
        FillKmGridFromDatabase(record, record.kmGrid.begin()->first, record.kmGrid.rbegin()->first);
    // The kilometres that the database does not know either are of the standard length: an object placed on a
    // grid of no lengths would stand at 0 km 0 m.
    record.CompleteKmGrid(true);
}

void VGorsCsvRun::KeepStoredKm(WayDistanceRecord& record, std::int32_t km, const std::string& deleteText)
{
    const std::optional<std::size_t> unit = WalkedUnitOf(record);
    // A missing kilometre's row stands beside the stored one of a length: only a row of a length replaces it.
    if (unit && HoldsKmRowOfLength(*unit, km))
        return;
    // A kilometre kept before may have had a line in meanwhile (which registered its delete and set the grid) that
    // a clash then dropped: its delete goes around it again and the grid takes the stored length again.
    record.keptKms.insert(km);
    // The deletes of the files walked before those ahead have their places in the run's order.
    if (unit)
        CutKmRanges(deletes, aheadWalked > 0 ? deletesAhead : 0, km, *unit, deleteText);
    if (!record.kmGrid.Contains(km))
        return;
    record.kmGrid[km] = -1;
    FillKmGridFromDatabase(record, km, km);
    // A kilometre that the database does not hold either is of the standard length, given when the grid is completed.
    if (record.kmGrid[km] < 0)
        record.kmGridCompleted = false;
}

bool VGorsCsvRun::HoldsKmRowOfLength(std::size_t unit, std::int32_t km)
{
    // The look by key visits the one place of the key.
    ++kmRowsLookedAt;
    return kmRowsOfUnits.contains({unit, km, false});
}

std::optional<std::size_t> VGorsCsvRun::WalkedUnitOf(const WayDistanceRecord& record) const
{
    const auto unit =
        units.find({static_cast<std::size_t>(&record - records.data()), walkedKind == 2 ? 1 : walkedKind});
    if (unit == units.end())
        return std::nullopt;
    return unit->second;
}

std::optional<std::pair<std::wstring, std::int32_t>> VGorsCsvRun::KmRowOfFile(const WayDistanceRecord& record,
                                                                              std::int32_t km, bool missing)
{
    // The look by key visits the one place of the key.
    ++kmRowsLookedAt;
    const auto given = kmRowsOfFile.find(KmRowKey(record, km, missing));
    if (given == kmRowsOfFile.end())
        return std::nullopt;
    if (given->second.length == kClashedKmLength)
        return std::make_pair(std::wstring(), kClashedKmLength);
    return std::make_pair(inserts[*given->second.insert].description, given->second.length);
}

void VGorsCsvRun::DropKmRowOfFile(const WayDistanceRecord& record, std::int32_t km, bool missing)
{
    ++kmRowsLookedAt;
    VKmRowOfFile& given = kmRowsOfFile[KmRowKey(record, km, missing)];
    given.length = kClashedKmLength;
    if (!given.insert)
        return;
    VInsert& insert = inserts[*std::exchange(given.insert, std::nullopt)];
    insert.dropped = true;
    const auto rows = kmRowsOfUnits.find({insert.unit, km, missing});
    if (--rows->second == 0)
        kmRowsOfUnits.erase(rows);
}

void VGorsCsvRun::LogUnknownFormat(const std::wstring& kindText, const VCsvLine& line) const
{
    WriteLog(LogLevelError, Path() + kindText + JoinFields(line));
}

void VGorsCsvRun::AddDelete(const WayDistanceRecord& record, const std::string& what,
                            const std::function<std::vector<VBoundStatement>()>& statements)
{
    const auto index = static_cast<std::size_t>(&record - records.data());
    if (!deleteNames.emplace(index, what).second)
        return;
    const std::size_t unit = UnitOf(index);
    for (VBoundStatement& statement : statements())
    {
        statement.unit = unit;
        deletes.push_back(std::move(statement));
    }
}

void VGorsCsvRun::AddDeleteAtRow(const WayDistanceRecord& record, const std::string& what, const DistanceSection& place,
                                 const VPlaceDeletes& statements)
{
    if (WithinOneSection(record.sections, place) && !PointOnForeign(record, place))
        return;
    std::ostringstream name;
    name.imbue(std::locale::classic());
    name << what << " at " << place.startKm << ':' << place.startM << '-' << place.endKm << ':' << place.endM;
    AddDelete(record, name.str(), [&] { return statements(place); });
}

std::size_t VGorsCsvRun::UnitOf(std::size_t record)
{
    const int kind = walkedKind == 2 ? 1 : walkedKind;
    return units.emplace(std::make_pair(record, kind), units.size()).first->second;
}

void VGorsCsvRun::AddRow(VDbRowWriter row, std::wstring description)
{
    inserts.push_back({std::move(row), std::move(description), {}, UnitOf(lineRecord), nullptr, {}, {}});
}

void VGorsCsvRun::AddRow(VLookupRow row, std::wstring description)
{
    std::vector<VLookedUpColumn> lookups = std::move(row.lookups);
    inserts.push_back(
        {std::move(row), std::move(description), std::move(lookups), UnitOf(lineRecord), nullptr, {}, {}});
}

void VGorsCsvRun::AddKmRow(VLookupRow row, std::wstring description, const VKmRowPlace& place)
{
    AddRow(std::move(row), std::move(description));
    inserts.back().kmPlace = place;
    kmRowsOfFile.emplace(std::make_tuple(lineRecord, place.km, place.length == 0),
                         VKmRowOfFile{place.length, inserts.size() - 1});
    ++kmRowsOfUnits[{inserts.back().unit, place.km, place.length == 0}];
}

bool VGorsCsvRun::Holds(const std::string& sql, const std::vector<VIBField>& params) const
{
    return QueryFirstValueCached(database, transaction, sql, params) != L"0";
}

bool VGorsCsvRun::HoldsOnce(const WayDistanceRecord& record, const std::string& what, const std::function<bool()>& ask)
{
    const auto key = std::make_pair(static_cast<std::size_t>(&record - records.data()), what);
    const auto found = answers.find(key);
    if (found != answers.end())
        return found->second;
    return answers.emplace(key, ask()).first->second;
}

bool VGorsCsvRun::HasEvaluatedProjectOn(std::int32_t wayId, const std::wstring& day)
{
    if (!evaluatedProjectDays.contains(wayId))
    {
        // The way asked, then the ways of the structure after it not read yet (from its start on past its end),
        // kWaysAtOnce at most: a file of repairs asks of its ways one after the other, by direction and way as the
        // structure goes, and those of a road's file lie together among the structure's many.
        std::vector<std::int64_t> ways{wayId};
        const auto asked = std::find_if(records.begin(), records.end(),
                                        [wayId](const WayDistanceRecord& record) { return record.wayId == wayId; });
        const auto from = static_cast<std::size_t>(asked == records.end() ? 0 : asked - records.begin());
        for (std::size_t step = 0; step < records.size() && ways.size() < kWaysAtOnce; ++step)
        {
            const std::int32_t way = records[(from + step) % records.size()].wayId;
            if (!evaluatedProjectDays.contains(way) && std::find(ways.begin(), ways.end(), way) == ways.end())
                ways.push_back(way);
        }
        ReadEvaluatedProjectDays(ways);
    }
    return evaluatedProjectDays.at(wayId).contains(day);
}

void VGorsCsvRun::ReadEvaluatedProjectDays(const std::vector<std::int64_t>& ways)
{
    for (std::size_t at = 0; at < ways.size(); at += kWaysAtOnce)
    {
        const std::size_t markers = WayMarkerCount(ways.size() - at);
        std::string sql = "select distinct p.adm_way_id, p.start_date from repair_project p where p.adm_way_id in (?";
        for (std::size_t marker = 1; marker < markers; ++marker)
            sql += ", ?";
        sql += ") and p.start_date is not null and exists (select 1 from repair_estim e where e.repair_project_id = "
               "p.id)";
        VIBDataHandlerParameter rows;
        database.QueryCachedWithParams(transaction, sql, WaysAtOnce(ways, at, markers), rows);
        for (std::size_t way = at; way < std::min(at + kWaysAtOnce, ways.size()); ++way)
            evaluatedProjectDays.try_emplace(static_cast<std::int32_t>(ways[way]));
        for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
            evaluatedProjectDays[static_cast<std::int32_t>(rows.GetField(row, 0).GetInt())].insert(
                Wide(DayText(DayOf(rows.GetField(row, 1)))));
    }
}

void VGorsCsvRun::ReadProjectDaysAhead()
{
    const bool repairsAhead =
        std::any_of(ahead.begin(), ahead.end(),
                    [](const VCsvFile* file) { return KindOf(file->kind)->handler == ImportCsvRepairs; });
    if (!repairsAhead)
        return;
    std::vector<std::int64_t> ways;
    for (const PeriodKey& key : periods)
        if (!evaluatedProjectDays.contains(key.wayId) && std::find(ways.begin(), ways.end(), key.wayId) == ways.end())
            ways.push_back(key.wayId);
    ReadEvaluatedProjectDays(ways);
}

void VGorsCsvRun::AddKeptRow(const std::wstring& description)
{
    WriteLog(LogLevelDebug, description + L": хранится в базе данных");
    ++kept;
}

bool VGorsCsvRun::WalkFile(const VCsvFile& file)
{
    const VGorsCsvKind& table = *KindOf(file.kind);
    walkedKind = file.kind;
    kmRowsOfFile.clear();
    directionCode.clear();
    wayCode.clear();
    distanceCode.clear();
    // What the file registers goes again when its last line turns out cut off, the kilometre lengths that it
    // gives the records' grids too (they place the objects of the files after it). Only a file whose last line
    // has no line end can be cut off: the others keep no copy.
    struct VRegistered
    {
        std::vector<WayDistanceRecord> records;
        std::vector<VBoundStatement> deletes;
        std::set<std::pair<std::size_t, std::string>> deleteNames;
        std::set<PeriodKey> periods;
        std::map<std::tuple<std::size_t, std::int32_t, bool>, std::size_t> kmRowsOfUnits;
    };
    const std::optional<VRegistered> before =
        file.lastLineEnded
            ? std::nullopt
            : std::optional<VRegistered>(VRegistered{records, deletes, deleteNames, periods, kmRowsOfUnits});
    const std::size_t insertsBefore = inserts.size();
    const std::size_t keptBefore = kept;
    for (std::size_t index = 0; index < file.rows.size(); ++index)
    {
        StopIfAsked();
        const VCsvLine& line = file.rows[index];
        const std::wstring& first = line.front();
        if (ReadWayCodes(line, directionCode, wayCode))
            continue;
        if (StartsWith(first, L"ПЧ-", 4))
        {
            distanceCode = first.substr(3);
            Message(std::wstring(table.title) + L" ПЧ-" + distanceCode);
        }
        else if (!directionCode.empty())
        {
            const std::size_t taken = inserts.size() + kept;
            wholeLine = false;
            lineRecord = records.size();
            table.handler(*this, line);
            // A last line without its line end that its table neither takes nor knows by its layout is a line cut
            // off: the file is not whole, and nothing of it is taken.
            if (index + 1 == file.rows.size() && !file.lastLineEnded && inserts.size() + kept == taken && !wholeLine)
            {
                inserts.erase(inserts.begin() + static_cast<std::ptrdiff_t>(insertsBefore), inserts.end());
                kept = keptBefore;
                deletes = before->deletes;
                deleteNames = before->deleteNames;
                periods = before->periods;
                records = before->records;
                kmRowsOfUnits = before->kmRowsOfUnits;
                NotRead(L"Файл " + file.path + L", строка " + std::to_wstring(index + 1) +
                        L": строка оборвана (нет конца строки и не по форме таблицы), данные файла не загружены: " +
                        JoinFields(line));
                return false;
            }
        }
    }
    inserts.erase(std::remove_if(inserts.begin() + static_cast<std::ptrdiff_t>(insertsBefore), inserts.end(),
                                 [](const VInsert& insert) { return insert.dropped; }),
                  inserts.end());
    fileKinds.push_back(file.kind == 2 ? 1 : file.kind);
    fileEnds.push_back(inserts.size());
    return true;
}

void VGorsCsvRun::WalkOne(VCsvFile& file)
{
    std::istringstream lines(std::exchange(file.text, {}));
    for (std::string line; std::getline(lines, line);)
    {
        StopIfAsked();
        file.rows.push_back(SplitLine(line));
    }
    path = &file.path;
    Message(KindOf(file.kind)->title);
    WalkFile(file);
    path = nullptr;
}

void VGorsCsvRun::NotRead(const std::wstring& reason)
{
    WriteLog(LogLevelError, reason);
    filesNotRead.push_back(reason);
}

std::optional<VGorsCsvRun::VCsvFile> VGorsCsvRun::ReadFile(const std::wstring& file)
{
    // A file the system refuses to read (a folder, a damaged disk or share) is not read, and the others go on.
    std::optional<std::string> read = ReadWholeFile(platform::ToPath(file));
    if (!read)
    {
        NotRead(L"Не удалось прочитать файл: " + file);
        return std::nullopt;
    }
    std::string bytes = std::move(*read);
    // The byte order mark that spreadsheets write before UTF-8.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    if (const std::optional<VNotUtf8> bad = FirstLineNotUtf8(bytes))
    {
        NotRead(L"Файл " + file + L", строка " + std::to_wstring(bad->line) +
                (bad->cutOff
                     ? L": строка оборвана посреди буквы, данные файла не загружены"
                     : L": текст не в кодировке UTF-8 (файлы CSV читаются в UTF-8), данные файла не загружены"));
        return std::nullopt;
    }
    VCsvFile csv;
    csv.path = file;
    csv.lastLineEnded = bytes.empty() || bytes.back() == '\n';
    csv.text = std::move(bytes);
    return csv;
}

std::vector<std::int64_t> VGorsCsvRun::WaysNamedAhead() const
{
    // Only the lines that begin with a direction's or a station's words are split, as the walk splits them: the rest
    // of the text is passed over. A way of the direction and way codes on any track distance counts.
    constexpr std::string_view directionWords = "\xD0\x9D\xD0\xB0\xD0\xBF\xD1\x80"; // "Напр"
    constexpr std::string_view stationWords = "\xD0\xA1\xD1\x82\xD0\xB0\xD0\xBD";   // "Стан"
    std::set<std::int64_t> ways;
    for (const VCsvFile* file : ahead)
    {
        const std::string_view text = file->text;
        std::wstring direction;
        std::wstring way;
        for (std::size_t begin = 0; begin < text.size();)
        {
            const std::size_t end = std::min(text.find('\n', begin), text.size());
            const std::string_view line = text.substr(begin, end - begin);
            begin = end + 1;
            const std::size_t first = line.find_first_not_of(" \t\v\f\r");
            if (first == std::string_view::npos || (line.substr(first, directionWords.size()) != directionWords &&
                                                    line.substr(first, stationWords.size()) != stationWords))
                continue;
            if (!ReadWayCodes(SplitLine(std::string(line)), direction, way) || direction.empty())
                continue;
            for (const WayDistanceRecord& record : records)
                if (record.directionCode == direction && record.wayCode == way)
                    ways.insert(record.wayId);
        }
    }
    return {ways.begin(), ways.end()};
}

void VGorsCsvRun::RunPeriodUpdates()
{
    Message(L"Обновление периодов действия");
    StartBar(periods.size());
    currentPeriods = UpdatePeriodsOf(periods, true, WaysNamedAhead());
}

VGorsCsvTotals VGorsCsvRun::Run(const std::vector<std::wstring>& paths)
{
    Message(L"Загрузка административной структуры");
    ReadStructure();

    std::vector<VCsvFile> files;
    for (const std::wstring& file : paths)
    {
        Message(file);
        std::optional<VCsvFile> csv = ReadFile(file);
        if (!csv || csv->text.empty())
            continue;
        // The table's title in the first cell of the first line.
        const std::wstring title = SplitLine(csv->text.substr(0, csv->text.find('\n'))).front();
        for (const VGorsCsvKind& kind : GorsCsvKinds())
            if (title == kind.title)
                csv->kind = kind.key;
        if (csv->kind != 0)
            files.push_back(std::move(*csv));
    }
    std::stable_sort(files.begin(), files.end(), [](const VCsvFile& a, const VCsvFile& b) { return a.kind < b.kind; });

    StartBar(files.size());
    const std::size_t head = WalkedFirst(files);
    for (std::size_t index = 0; index < files.size(); ++index)
    {
        if (index >= head)
        {
            ahead.push_back(&files[index]);
            continue;
        }
        StopIfAsked();
        WalkOne(files[index]);
        walkedFirst.push_back(&files[index]);
        Step();
    }
    ReadProjectDaysAhead();
    // What the import tells of its periods, deletes and rows waits until the files ahead are walked and told.
    if (!ahead.empty())
        hold.emplace();
    filesBefore = fileEnds.size();
    RunPeriodUpdates();
    periodsBefore = periods;
    GiveKmStarts();
    std::optional<VNstKmCacheDeferral> kmCache(std::in_place, database, transaction);
    const std::size_t failures = RunReplacements();
    // A stop seen while the last rows were told is no success either.
    StopIfAsked();
    // A shared kilometre's row that another distance's file replaced is no row stored.
    const auto replaced = static_cast<std::size_t>(
        std::count_if(replacedBy.begin(), replacedBy.end(), [](const auto& replacer) { return replacer.has_value(); }));
    const VGorsCsvTotals totals{.rows = inserts.size() - replaced + kept,
                                .failures = failures,
                                .filesNotRead = filesNotRead,
                                .structure = {},
                                .structureRefused = false,
                                .kmRowsLookedAt = kmRowsLookedAt,
                                .recordsLookedAt = recordsLookedAt,
                                .lookupsLookedAt = lookupsLookedAt};
    const std::set<std::int32_t> recomputed = WaysOfStartsToRecompute();
    // The rows, all told, and what was found for them go on the worker that frees the imports' rows, while the server
    // recomputes the kilometre starts and renews the statistics and after the import has returned (here, when no
    // thread can be made).
    try
    {
        RowsFreeing().Start(
            [rows = std::make_shared<VToldRows>(VToldRows{std::exchange(inserts, {}), std::exchange(insertTexts, {}),
                                                          std::exchange(found, {}), std::exchange(refusals, {}),
                                                          std::exchange(replacedBy, {})})]() mutable { rows.reset(); });
    }
    catch (const std::system_error&)
    {
    }
    // The import's own statements go by keys whatever the statistics say: the tables it changed by much get theirs
    // once its rows are in and the kilometre starts are recomputed. The renewal comes last: a statement prepared after
    // it (the end of the deferral among them) waits for the server to load the renewed tables' metadata anew.
    for (const std::int32_t way : recomputed)
        kmCache->Recompute(way);
    kmCache.reset();
    // The tables found empty hold the rows that went in, but for those that the server undid (a pass taken back, a
    // block undone and run again row by row), which the statistics tell from the rows that the connection backed out
    // there: they need not count a table to see its change where nothing of it was undone.
    std::set<std::string> empty;
    for (std::string table : tablesFoundEmpty)
    {
        // The names of the run's texts are plain Latin letters, digits and underscores.
        for (char& letter : table)
            if (letter >= 'a' && letter <= 'z')
                letter = static_cast<char>(letter - 'a' + 'A');
        empty.insert(std::move(table));
    }
    statistics.NoteEmptyAtStart(std::move(empty));
    statistics.RenewChanged();
    WriteLog(totals.failures > 0 ? LogLevelWarn : LogLevelInfo, TotalsText(totals));
    return totals;
}

VGorsCsvTotals ImportGorsPassportCsv(VIBDatabase& database, VIBTransaction& transaction,
                                     const std::vector<std::wstring>& paths, VProgressInterface* progress)
{
    std::vector<std::wstring> structure;
    bool structureRefused = false;
    if (transaction.handle == 0)
    {
        // A database of an earlier release gets the unique keys of its periods, today's records of a way's change
        // and the table of the ways that imports keep first, unless the caller lent a transaction of its work; what
        // they told goes to the user. The import's own transaction looks first: a database brought up already, as
        // every import after the first finds it, needs no transaction of the bring-ups.
        database.StartTransaction(transaction);
        if (!NothingToBringUp(database, transaction, {PeriodKeysLook(), WayChangeRecordsLook(), ImportHoldTableLook()}))
        {
            database.Rollback(transaction);
            bool todays = true;
            for (const std::wstring& told : {BringUpPeriodKeys(database), BringUpWayChangeRecords(database, &todays),
                                             BringUpImportHoldTable(database)})
                if (!told.empty())
                    structure.push_back(told);
            structureRefused = !todays;
            database.StartTransaction(transaction);
        }
    }
    // The ways that the import takes are kept until its end, also beside an import whose steps commit.
    const VImportHold hold(database);
    VIBSavepoint savepoint(database, transaction, "gors_csv_import", L"Не удалось отменить изменения импорта");
    VGorsCsvTotals totals = VGorsCsvRun(database, transaction, progress).Run(paths);
    savepoint.Release();
    totals.structure = std::move(structure);
    totals.structureRefused = structureRefused;
    return totals;
}

void RunGorsPassportCsvCommand(wxWindow* parent, VIBDatabase& database, VIBTransaction& transaction,
                               const std::vector<std::wstring>& paths)
{
    std::optional<VGorsCsvTotals> totals;
    bool stopped = false;
    ShowingErrors(parent,
                  [&]
                  {
                      VProgressWindow progress(1, kTitle, false, parent);
                      try
                      {
                          totals = ImportGorsPassportCsv(database, transaction, paths, &progress);
                      }
                      catch (const VImportStopped&)
                      {
                          stopped = true;
                      }
                  });
    if (stopped)
    {
        TellImportStopped(kTitle, parent);
        return;
    }
    if (!totals)
        return;
    std::wstring text = TotalsText(*totals);
    for (const std::wstring& file : totals->filesNotRead)
        text += L"\n" + file;
    for (const std::wstring& told : totals->structure)
        text += L"\n" + told;
    const bool whole = totals->failures == 0 && totals->filesNotRead.empty() && !totals->structureRefused;
    VMessageBox(text, whole ? kTitle : L"Импорт выполнен не полностью",
                wxOK | (whole ? wxICON_INFORMATION : wxICON_WARNING), parent);
}

void ImportGorsPassportCsvFiles(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                const std::shared_ptr<VIBTransaction>& mainTransaction,
                                const std::function<bool()>& confirmPendingChanges)
{
    if (mainTransaction->handle != 0 && mainTransaction->executed && !confirmPendingChanges())
        return;
    wxFileDialog chooser(parent, L"Выберите файлы CSV", wxEmptyString, wxEmptyString, L"Файлы CSV (*.csv)|*.csv",
                         wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxArrayString chosen;
    chooser.GetPaths(chosen);
    std::vector<std::wstring> paths;
    for (const wxString& file : chosen)
        paths.push_back(file.ToStdWstring());
    RunGorsPassportCsvCommand(parent, *database, *mainTransaction, paths);
}
