// The table kinds of check sections, with the means and deviations of cross level and gauge, and of insulated
// joints.

#include "brenk/gors/csv/GorsCsvCells.h"
#include "brenk/gors/csv/GorsCsvLineSteps.h"
#include "brenk/gors/csv/GorsCsvTables.h"

#include "calclib/aprinfo/VAprinfoDbLoader.h"

#include <array>

namespace
{
// A check section line in one form for both cell layouts. CheckLine returns it only when the
// stretch, the marker and all four values were read, so the import needs no further test of them.
struct VCheckLine
{
    VCsvStretch stretch;
    // The mean and deviation of cross level, the mean and deviation of gauge.
    std::array<double, 4> values;
};

// The stretch, then the four values with a decimal comma and the marker "контрольный".
std::optional<VCheckLine> CheckLine(const VCsvLine& line)
{
    std::optional<VCsvStretch> stretch;
    // The index of the first value; the marker stands four cells after it. With 12 cells the
    // values are in cells 7 to 10 and the marker in 11, with 10 cells they are in 5 to 8 and 9.
    std::size_t first = 0;
    if (line.size() == 12)
    {
        stretch = SeparateStretch(line, 3);
        first = 7;
    }
    else if (line.size() == 10)
    {
        stretch = DottedStretch(line, 3);
        first = 5;
    }
    // Any other cell count leaves the stretch empty and ends here.
    if (!stretch || Cell(line, first + 4) != L"контрольный")
        return std::nullopt;
    VCheckLine check{*stretch, {}};
    for (std::size_t i = 0; i < check.values.size(); ++i)
    {
        // One unreadable value refuses the whole line. CellToDouble would hide it as a 0 in the
        // row.
        const std::optional<double> value = ParseCommaDecimal(Cell(line, first + i));
        if (!value)
            return std::nullopt;
        check.values[i] = *value;
    }
    return check;
}
} // namespace

void ImportCsvCheckSections(VGorsCsvRun& run, const VCsvLine& line)
{
    // Stands before the format test, so lines met without a distance code are passed over with no
    // message.
    if (run.distanceCode.empty())
        return;
    const std::optional<VCheckLine> check = CheckLine(line);
    if (!check)
    {
        if (!IsBlankOrHeader(line))
            run.LogUnknownFormat(
                L": Неизвестный формат таблицы CSV с контрольными участками. Просьба предоставить файл разработчику: ",
                line);
        return;
    }
    WayDistanceRecord* record = RecordOf(run, WayCellAfterEmptyFirst(line));
    // The null test must come first, as the length test dereferences the record. Both precede the
    // registration, so a dropped line registers nothing for the table.
    if (record == nullptr || IsDroppedZeroLength(*record, check->stretch, L" контр. участок нулевой длины в точке "))
        return;
    RegisterStretchTable(run, "apr_check_sections", *record, check->stretch);
    VLookupRow row = PeriodRow(run, "apr_check_sections", *record);
    AddStretch(row, check->stretch);
    // The order must match VCheckLine::values, since the loop pairs them by index.
    const char* const columns[] = {"avg_level", "sko_level", "avg_width", "sko_width"};
    for (std::size_t i = 0; i < check->values.size(); ++i)
        row.AddDouble(columns[i], check->values[i], 6);
    run.AddRow(std::move(row), record->Describe() + L" контр.участки " + check->stretch.Section().Describe() + L" (" +
                                   Cell(line, 7) + L")");
}

void ImportCsvInsulatedJoints(VGorsCsvRun& run, const VCsvLine& line)
{
    if (run.distanceCode.empty())
        return;
    // Only a line of exactly four cells has its last cell read as the point; any other count takes
    // the same path as an unreadable point.
    const std::optional<VCsvPoint> point = line.size() == 4 ? DottedPoint(Cell(line, 3)) : std::nullopt;
    if (!point)
    {
        if (!IsBlankOrHeader(line))
            run.LogUnknownFormat(
                L": Неизвестный формат таблицы CSV с изостыками. Просьба предоставить файл разработчику: ", line);
        return;
    }
    WayDistanceRecord* record = RecordOf(run, WayCellAfterEmptyFirst(line));
    if (record == nullptr)
        return;
    // Reached only with a readable point and a found record, so a refused line leaves the table
    // unregistered.
    RegisterPointTable(run, "apr_insulated_joint", *record, *point);
    VLookupRow row = PeriodRow(run, "apr_insulated_joint", *record);
    row.AddWideString("km", point->km);
    row.AddWideString("m", point->m);
    row.AddInt("enu_point_object_type_id", 100);
    run.AddRow(std::move(row), record->Describe() + L" изостыки " + FormatWayCoord(point->Coord()));
}
