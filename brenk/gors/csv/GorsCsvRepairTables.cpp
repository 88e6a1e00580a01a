// The table kinds of repairs, of joint fastenings and of way categories.

#include "brenk/gors/csv/GorsCsvCells.h"
#include "brenk/gors/csv/GorsCsvLineSteps.h"
#include "brenk/gors/csv/GorsCsvTables.h"

#include "baselib/log/WriteLog.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "dblib/dblib/VIBField.h"

#include <chrono>
#include <cstdio>

namespace
{

// Checks one CSV line of repairs, joint fastenings or way categories and, when it passes, hands
// the VGorsCsvRun the deletes and the row to insert. Each handler takes the stretch from
// LayoutStretch, tests the value, the record and the length, and returns at the first failure,
// before a delete or row is registered. The run keeps the distance code from earlier lines and
// executes what was registered after the walk. Fastenings and categories go through
// RegisterStretchTable and PeriodRow; repairs build their own deletes, because projects with an
// evaluation must survive.
std::wstring DateText(const VDateTime& date)
{
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%04i-%02i-%02i", static_cast<int>(date.year), static_cast<int>(date.month),
                  static_cast<int>(date.day));
    return text;
}

// The calendar day before the date.
VDateTime DayBefore(const VDateTime& date)
{
    using namespace std::chrono;
    // Going through sys_days lets the subtraction cross month and year ends: 2020-03-01 gives
    // 2020-02-29, and 2021-01-01 gives 2020-12-31.
    const year_month_day day{sys_days(year_month_day{year(date.year), month(date.month), std::chrono::day(date.day)}) -
                             days(1)};
    return VDateTime(static_cast<std::uint16_t>(static_cast<int>(day.year())),
                     static_cast<std::uint16_t>(static_cast<unsigned>(day.month())),
                     static_cast<std::uint16_t>(static_cast<unsigned>(day.day())));
}

struct VRepairType
{
    const wchar_t* text;
    int id;
};

// The texts are compared whole and letter by letter, so another spelling of a type needs an entry
// of its own. No entry may have the id 0, which RepairTypeId returns for an unknown text.
const VRepairType kRepairTypes[] = {
    {L"Усиленный капитальный ремонт пути", 1},
    {L"Капремонт пути на новых материалах", 2},
    {L"Капремонт пути на старых материалах", 3},
    {L"Усиленный средний ремонт пути", 6},
    {L"Средний ремонт пути", 7},
    {L"Подъемочный ремонт пути", 8},
    {L"Реконструкция пути", 26},
};

int RepairTypeId(const std::wstring& text)
{
    for (const VRepairType& type : kRepairTypes)
        if (text == type.text)
            return type.id;
    return 0;
}

// The stretch of the kinds' one layout: cells of the given count with the ends as "km.m" in cells 3 and 4.
std::optional<VCsvStretch> LayoutStretch(VGorsCsvRun& run, const VCsvLine& line, std::size_t cells)
{
    // While the code is empty, no distance line has come yet in this file and the stretch would
    // belong to no record. Such lines, and those of another cell count, are passed over without a
    // message.
    if (run.distanceCode.empty() || line.size() != cells)
        return std::nullopt;
    return DottedStretch(line, 3);
}
} // namespace

// The deletes are registered before the look for a kept project, because the record's stored
// projects are replaced even when this line adds no row of its own.
void ImportCsvRepairs(VGorsCsvRun& run, const VCsvLine& line)
{
    const std::optional<VCsvStretch> stretch = LayoutStretch(run, line, 7);
    if (!stretch)
        return;
    const std::wstring& type = Cell(line, 5);
    // A cell that is no date gives the all-zero date, which is refused below.
    const VDateTime date = ParseDotDate(Cell(line, 6)).value_or(VDateTime());
    WayDistanceRecord* record = RecordOf(run, WayCellAfterEmptyFirst(line));
    if (record == nullptr || IsDroppedZeroLength(*record, *stretch, L" ремонт нулевой длины в точке "))
        return;
    const std::wstring section = stretch->Section().Describe();
    // The limit also catches the all-zero date, whose year is 0, so that it never reaches
    // DayBefore.
    if (date.year < 1970)
    {
        WriteLog(LogLevelError,
                 record->Describe() + L" ремонт " + section + L" - неподдерживаемая дата " + DateText(date));
        return;
    }
    const int typeId = RepairTypeId(type);
    if (typeId == 0)
    {
        WriteLog(LogLevelError, L"Не удалось идентифицировать тип ремонта: " + type);
        return;
    }
    const std::wstring description = record->Describe() + L" ремонт " + section;
    // The cell's date is the project's end and the day before it the start: 1 March 2021 is stored
    // as 2021-02-28 to 2021-03-01.
    const std::wstring startDate = DateText(DayBefore(date));
    // The projects of the record's sections go, also when the line's own project is kept, and beyond them those at
    // the line's place (PlaceStatements); projects with an evaluation stay. NOT EXISTS, unlike NOT IN, is not
    // emptied by a NULL in the evaluations.
    const std::string text = "delete from repair_project where adm_way_id = ? and not exists (select * from "
                             "repair_estim where repair_estim.repair_project_id = repair_project.id) and ";
    // Binds the way's question mark in the text, which ends in "and " so that a condition on the
    // place can follow it.
    const std::vector<VIBField> head{MakeInt64Param(record->wayId)};
    // AddDelete takes a record and name once, so further repair lines of the same record add no
    // second set of these deletes and do not even run the lambda.
    run.AddDelete(*record, "repair_project",
                  [&] { return run.SectionDeletes(*record, text, head, VSectionValues::EitherEnd); });
    const auto atPlace = [&](const DistanceSection& place) { return run.PlaceDeletes(*record, place, text, head); };
    // Adds nothing for a stretch within one section of the record, unless PointOnForeign holds.
    // The name it registers under carries the place, so lines with different stretches each get
    // their deletes.
    run.AddDeleteAtRow(*record, "repair_project", stretch->Section(), atPlace);
    // Without the seven characters of "delete " the text starts at "from repair_project" and keeps
    // its conditions, so evaluated projects are spared here too.
    AddDeleteFromRowStart(run, *record, stretch->Section(), "repair_project",
                          text.substr(std::string("delete ").size()), head, atPlace);
    // A project kept for its evaluation with the line's start date and start is the line's row, stored already.
    if (run.HasEvaluatedProjectOn(record->wayId, startDate) &&
        run.Holds("select count(*) from repair_project p where p.adm_way_id = ? and p.start_date = ? and "
                  "p.start_km = ? and p.start_m = ? and exists (select 1 from repair_estim e where "
                  "e.repair_project_id = p.id)",
                  {MakeInt64Param(record->wayId), MakeTextParam(startDate), MakeTextParam(stretch->start.km),
                   MakeTextParam(stretch->start.m)}))
    {
        // Counts the line in the totals without an insert, which would put a second project beside
        // the one that the deletes spared. The count also shows WalkFile that the line was taken.
        run.AddKeptRow(description);
        return;
    }
    // The project names its way and its dates itself and has no column to look up, so a plain row
    // writer does.
    VDbRowWriter row;
    row.Assign("repair_project");
    row.AddWideString("start_date", startDate);
    row.AddWideString("end_date", DateText(date));
    row.AddInt("category_ar", 0);
    row.AddInt("category_br", 0);
    row.AddInt("speed_br", 0);
    AddStretch(row, *stretch);
    row.AddInt("adm_way_id", record->wayId);
    row.AddInt("enu_repair_type_id", typeId);
    run.AddRow(std::move(row), description);
}

void ImportCsvJointFastenings(VGorsCsvRun& run, const VCsvLine& line)
{
    const std::optional<VCsvStretch> stretch = LayoutStretch(run, line, 6);
    if (!stretch)
        return;
    const std::wstring& fastening = Cell(line, 5);
    // 0 stands both for "бесстык." and for an unknown word, so the test for that word has to come
    // before the test for 0.
    const int diameter = fastening == L"болт 36мм" ? 1 : fastening == L"болт 40мм" ? 2 : 0;
    if (fastening == L"бесстык.")
    {
        // The word is known but has no row to write. Without this mark WalkFile would take such a
        // line, standing last and without a line end, for one cut off and withdraw all that the
        // file registered.
        run.TakeAsWholeLine();
        return;
    }
    if (diameter == 0)
    {
        WriteLog(LogLevelWarn, L"Неизвестное значение в таблице стыковых скреплений: " + fastening);
        return;
    }
    WayDistanceRecord* record = RecordOf(run, WayCellAfterEmptyFirst(line));
    if (record == nullptr || IsDroppedZeroLength(*record, *stretch, L" участок скреплений нулевой длины в точке "))
        return;
    RegisterStretchTable(run, "apr_boltslot", *record, *stretch);
    VLookupRow row = PeriodRow(run, "apr_boltslot", *record);
    AddStretch(row, *stretch);
    row.AddInt("enu_norma_diameter_id", diameter);
    run.AddRow(std::move(row),
               record->Describe() + L" уч.скреплений " + stretch->Section().Describe() + L" (" + fastening + L")");
}

void ImportCsvWayCategories(VGorsCsvRun& run, const VCsvLine& line)
{
    const std::optional<VCsvStretch> stretch = LayoutStretch(run, line, 6);
    if (!stretch)
        return;
    const std::wstring& category = Cell(line, 5);
    // The cell's text goes unchanged into enu_waycat_id, with no list of known values as for
    // fastenings, so this test is what keeps words out of that column.
    if (!IsDigits(category))
    {
        WriteLog(LogLevelWarn, L"Категория пути " + category + L": нецифровое значение");
        return;
    }
    WayDistanceRecord* record = RecordOf(run, WayCellAfterEmptyFirst(line));
    if (record == nullptr || IsDroppedZeroLength(*record, *stretch, L" участок категории пути нулевой длины в точке "))
        return;
    RegisterStretchTable(run, "apr_waycat", *record, *stretch);
    VLookupRow row = PeriodRow(run, "apr_waycat", *record);
    AddStretch(row, *stretch);
    row.AddWideString("enu_waycat_id", category);
    run.AddRow(std::move(row),
               record->Describe() + L" уч.кат.пути " + stretch->Section().Describe() + L" (" + category + L")");
}
