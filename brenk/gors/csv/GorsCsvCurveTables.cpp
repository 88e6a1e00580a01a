// The table kinds of curves (their plan and cross-level parts), dividing points and the speeds set by order, with
// the speeds of the fast train types.

#include "brenk/gors/csv/GorsCsvCells.h"
#include "brenk/gors/csv/GorsCsvLineSteps.h"
#include "brenk/gors/csv/GorsCsvTables.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"

#include <array>

namespace
{

bool IsSide(const std::wstring& cell)
{
    return cell == L"прав" || cell == L"лев";
}

// One part of a curve as the texts of its cells; a part whose ends or main value are not digits is not written.
struct VCurvePart
{
    VCsvStretch stretch;
    // The radius of the plan, the cross level of the level part.
    std::wstring value;
    std::wstring length1;
    std::wstring length2;

    bool IsComplete() const
    {
        return IsDigits(stretch.start.km) && IsDigits(stretch.start.m) && IsDigits(stretch.end.km) &&
               IsDigits(stretch.end.m) && IsDigits(value);
    }

    // The part from its lesser end: a part written from its end back to its start has its ends and the lengths at
    // them the other way round.
    VCurvePart Ordered() const
    {
        if (!stretch.IsBackwards())
            return *this;
        return {stretch.Ordered(), value, length2, length1};
    }
};

struct VCurveLine
{
    VCurvePart plan;
    VCurvePart level;
    std::wstring width;
    std::wstring wear;
    std::wstring side;
};

bool AllDigits(const VCsvLine& line, std::size_t first, std::size_t last)
{
    for (std::size_t n = first; n <= last; ++n)
        if (!IsDigits(Cell(line, n)))
            return false;
    return true;
}

// Kilometre and metre in cells of their own: 19 cells.
std::optional<VCurveLine> SeparateCurve(const VCsvLine& line)
{
    if (line.size() != 19 || !IsSide(Cell(line, 18)) || !(AllDigits(line, 1, 5) || AllDigits(line, 9, 13)))
        return std::nullopt;
    const auto stretch = [&](std::size_t first) {
        return VCsvStretch{{Cell(line, first), Cell(line, first + 1)}, {Cell(line, first + 2), Cell(line, first + 3)}};
    };
    return VCurveLine{{stretch(1), Cell(line, 5), Cell(line, 7), Cell(line, 8)},
                      {stretch(9), Cell(line, 13), Cell(line, 14), Cell(line, 15)},
                      Cell(line, 16),
                      Cell(line, 17),
                      Cell(line, 18)};
}

// Each end as one "km.m" cell: 15 cells.
std::optional<VCurveLine> DottedCurve(const VCsvLine& line)
{
    if (line.size() != 15 || !IsSide(Cell(line, 14)))
        return std::nullopt;
    const std::optional<VCsvStretch> plan = DottedStretch(line, 1);
    const std::optional<VCsvStretch> level = DottedStretch(line, 7);
    if (!(plan && IsDigits(Cell(line, 3))) && !(level && IsDigits(Cell(line, 9))))
        return std::nullopt;
    // The level's ends are read only where they are given.
    VCsvStretch levelStretch;
    if (!Cell(line, 7).empty())
        levelStretch.start = DottedPoint(Cell(line, 7)).value_or(VCsvPoint{});
    if (!Cell(line, 8).empty())
        levelStretch.end = DottedPoint(Cell(line, 8)).value_or(VCsvPoint{});
    return VCurveLine{{plan.value_or(VCsvStretch{}), Cell(line, 3), Cell(line, 5), Cell(line, 6)},
                      {levelStretch, Cell(line, 9), Cell(line, 10), Cell(line, 11)},
                      Cell(line, 12),
                      Cell(line, 13),
                      Cell(line, 14)};
}

// A length, width or wear cell: its digits, 0 when it holds none.
void AddDigitsOrZero(VDbRowWriter& row, const std::string& column, const std::wstring& cell)
{
    if (IsDigits(cell))
        row.AddWideString(column, cell);
    else
        row.AddInt(column, 0);
}

// The tables of the curve's plan and level parts, with the prefix of their coordinate columns.
struct VCurveTable
{
    const char* table;
    const char* prefix;
};

const VCurveTable kCurveTables[] = {{"apr_zline_plan", "crv_"}, {"apr_zline_level", "lvl_"}};

// The delete of the stored part at the part's stretch where it lies beyond the record's sections, or where a stored
// part from its start reaches into another distance (AddDeleteFromRowStart).
void AddDeleteAtPart(VGorsCsvRun& run, const WayDistanceRecord& record, const VCurveTable& table,
                     const VCsvStretch& stretch)
{
    const auto atPlace = [&](const DistanceSection& place)
    { return StretchDelete(run, table.table, "apr_zline_period", record, place, table.prefix); };
    run.AddDeleteAtRow(record, table.table, stretch.Section(), atPlace);
    std::vector<VIBField> head;
    const std::string from = StretchFrom(run, table.table, "apr_zline_period", record, {}, head);
    AddDeleteFromRowStart(run, record, stretch.Section(), table.table, from, head, atPlace, table.prefix);
}

// The rows of the curve's plan and level parts, each with the delete at its stretch; false when none is written (a
// part of no length ends the line).
bool AddCurveRows(VGorsCsvRun& run, const VCurveLine& line, const WayDistanceRecord& record)
{
    VCurveLine curve = line;
    curve.plan = line.plan.Ordered();
    curve.level = line.level.Ordered();
    bool added = false;
    if (curve.plan.IsComplete())
    {
        if (curve.plan.stretch.IsZeroLength())
        {
            WriteLog(LogLevelError, record.Describe() + L" пропущен участок кривой на плане нулевой длины в точке " +
                                        FormatWayCoord(curve.plan.stretch.start.Coord()));
            return false;
        }
        VLookupRow row = PeriodRow(run, "apr_zline_plan", record, "apr_zline_period");
        AddStretch(row, curve.plan.stretch, "crv_");
        row.AddWideString("radius", curve.plan.value);
        AddDigitsOrZero(row, "crv_len_1", curve.plan.length1);
        AddDigitsOrZero(row, "crv_len_2", curve.plan.length2);
        AddDigitsOrZero(row, "width", curve.width);
        AddDigitsOrZero(row, "wear", curve.wear);
        row.AddLookup("enu_side_id", "select id from enu_side where s_name = ?", {curve.side == L"прав" ? L"Л" : L"П"});
        run.AddRow(std::move(row), record.Describe() + L" кривая на плане " + curve.plan.stretch.Section().Describe() +
                                       L" R=" + curve.plan.value);
        AddDeleteAtPart(run, record, kCurveTables[0], curve.plan.stretch);
        added = true;
    }
    if (curve.level.IsComplete())
    {
        if (curve.level.stretch.IsZeroLength())
        {
            WriteLog(LogLevelError, record.Describe() + L" пропущен участок кривой на уровне нулевой длины в точке " +
                                        FormatWayCoord(curve.level.stretch.start.Coord()));
            return added;
        }
        VLookupRow row = PeriodRow(run, "apr_zline_level", record, "apr_zline_period");
        AddStretch(row, curve.level.stretch, "lvl_");
        const std::int32_t level = TextToInt(curve.level.value);
        row.AddInt("lvl", curve.side == L"лев" ? level : -static_cast<std::int64_t>(level));
        AddDigitsOrZero(row, "lvl_len_1", curve.level.length1);
        AddDigitsOrZero(row, "lvl_len_2", curve.level.length2);
        run.AddRow(std::move(row), record.Describe() + L" кривая на уровне " +
                                       curve.level.stretch.Section().Describe() + L" H=" + curve.level.value);
        AddDeleteAtPart(run, record, kCurveTables[1], curve.level.stretch);
        added = true;
    }
    return added;
}

struct VTrainSpeed
{
    std::size_t cell;
    const char* type;
    const wchar_t* describe;
};

const VTrainSpeed kTrainSpeeds[] = {
    {4, "4", L" прк. скорости Сапсан "},
    {5, "6", L" прк. скорости Ласточка "},
    {6, "5", L" прк. скорости Стриж "},
    {7, "7", L" прк. скорости Аллегро "},
};

struct VSpeedLine
{
    const std::wstring* wayCell;
    VCsvStretch stretch;
    std::array<const std::wstring*, 3> speeds;
    // Whether the line carries the train types' speeds.
    bool trains;
};

std::optional<VSpeedLine> SpeedLine(const VCsvLine& line)
{
    if (line.size() == 12 && AllDigits(line, 3, 11))
        return VSpeedLine{
            &Cell(line, 2), *SeparateStretch(line, 3), {&Cell(line, 9), &Cell(line, 10), &Cell(line, 11)}, false};
    if (line.size() == 10 && AllDigits(line, 5, 9))
        if (const std::optional<VCsvStretch> stretch = DottedStretch(line, 3))
            return VSpeedLine{&Cell(line, 2), *stretch, {&Cell(line, 7), &Cell(line, 8), &Cell(line, 9)}, false};
    if (line.size() == 11 && AllDigits(line, 4, 10))
        if (const std::optional<VCsvStretch> stretch = DottedStretch(line, 2))
            return VSpeedLine{&Cell(line, 1), *stretch, {&Cell(line, 8), &Cell(line, 9), &Cell(line, 10)}, true};
    return std::nullopt;
}
} // namespace

void ImportCsvCurves(VGorsCsvRun& run, const VCsvLine& line)
{
    if (run.wayCode.empty() || run.distanceCode.empty())
        return;
    std::optional<VCurveLine> curve = SeparateCurve(line);
    if (!curve)
        curve = DottedCurve(line);
    if (!curve)
    {
        if (!IsBlankOrHeader(line))
            run.LogUnknownFormat(
                L": Неизвестный формат таблицы CSV с кривыми. Просьба предоставить файл разработчику: ", line);
        return;
    }
    if (!curve->plan.IsComplete() && !curve->level.IsComplete())
    {
        WriteLog(LogLevelError, run.Path() + L": Таблица не содержит информации о кривой ни на плане, ни на уровне. " +
                                    JoinFields(line));
        return;
    }
    WayDistanceRecord* record = run.FindRecord();
    if (record == nullptr)
        return;
    // The stored curves of the distance are replaced once a line of it writes a row: a dropped line deletes
    // nothing.
    if (!AddCurveRows(run, *curve, *record))
        return;
    for (const VCurveTable& table : kCurveTables)
        run.AddDelete(
            *record, table.table,
            [&] { return StretchDelete(run, table.table, "apr_zline_period", *record, std::nullopt, table.prefix); });
    run.AddPeriod({"apr_zline_period", "", record->wayId});
}

void ImportCsvDividingPoints(VGorsCsvRun& run, const VCsvLine&)
{
    // The dividing points are known by their title but not written by this import: no line of theirs is cut off
    // for it.
    run.TakeAsWholeLine();
}

void ImportCsvOrderedSpeeds(VGorsCsvRun& run, const VCsvLine& line)
{
    if (run.distanceCode.empty())
        return;
    const std::optional<VSpeedLine> speed = SpeedLine(line);
    if (!speed)
    {
        if (!IsBlankOrHeader(line))
            run.LogUnknownFormat(
                L": Неизвестный формат таблицы CSV со скоростями по приказу. Просьба предоставить файл разработчику: ",
                line);
        return;
    }
    WayDistanceRecord* record = RecordOf(run, *speed->wayCell);
    if (record == nullptr)
        return;
    RegisterStretchTable(run, "apr_speed", *record, speed->stretch);
    const auto carries = [&](const VTrainSpeed& train)
    { return speed->trains && IsNonZeroDigits(Cell(line, train.cell)); };
    for (const VTrainSpeed& train : kTrainSpeeds)
    {
        if (!carries(train))
            continue;
        RegisterStretchDeletes(run, "apr_speed_tr", "apr_speed_tr_period", *record, speed->stretch, {}, train.type);
        run.AddPeriod({"apr_speed_tr_period", train.type, record->wayId});
    }
    const std::wstring section = speed->stretch.Section().Describe();
    VLookupRow row = PeriodRow(run, "apr_speed", *record);
    AddStretch(row, speed->stretch);
    row.AddWideString("speed1", *speed->speeds[0]);
    row.AddWideString("speed2", *speed->speeds[1]);
    row.AddWideString("speed3", *speed->speeds[2]);
    run.AddRow(std::move(row), record->Describe() + L" прк. скорости " + section + L" " + *speed->speeds[0] + L"/" +
                                   *speed->speeds[1] + L"/" + *speed->speeds[2]);
    for (const VTrainSpeed& train : kTrainSpeeds)
    {
        if (!carries(train))
            continue;
        VLookupRow trainRow;
        trainRow.Assign("apr_speed_tr");
        run.AddCurrentPeriod(trainRow, "apr_speed_tr_period_id", "apr_speed_tr_period", *record, train.type);
        AddStretch(trainRow, speed->stretch);
        trainRow.AddWideString("speed", Cell(line, train.cell));
        run.AddRow(std::move(trainRow), record->Describe() + train.describe + section + L" " + Cell(line, train.cell));
    }
}
