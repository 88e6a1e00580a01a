// The table kinds of switches and of equalizing devices.

#include "brenk/gors/csv/GorsCsvCells.h"
#include "brenk/gors/csv/GorsCsvLineSteps.h"
#include "brenk/gors/csv/GorsCsvTables.h"

#include "baselib/log/WriteLog.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"

namespace
{

// Turns a line about a switch or an equalizing device into the replacement of the stored objects
// and one new row, both registered on the VGorsCsvRun. For a switch, SwitchLine brings three
// layouts to one VSwitchLine, Find translates the words for mark, direction and side, and
// PointObjectNumber combines the last two. An unknown word drops the line before
// RegisterPointTable is reached. An equalizing device has a single layout and no words to
// translate. Both handlers rely on codes that earlier lines of the file left in the run.
struct VSwitchLine
{
    // The pointers lead into the cells of the line given to SwitchLine, so a VSwitchLine is usable
    // only while that line lives.
    const std::wstring* number;
    VCsvPoint point;
    const std::wstring* mark;
    const std::wstring* direction;
    const std::wstring* side;
};

bool NoneEmpty(const VCsvLine& line, std::initializer_list<std::size_t> cells)
{
    for (const std::size_t n : cells)
        if (Cell(line, n).empty())
            return false;
    return true;
}

// Kilometre and metre in cells of their own (9 cells), as one "km.m" cell (8 cells), or as one cell followed by
// "перекр." (9 cells).
std::optional<VSwitchLine> SwitchLine(const VCsvLine& line)
{
    // Two layouts have nine cells. Digits in both cells 4 and 5 mark this one, as in "12" and
    // "345"; with "12.345" and "перекр." the test fails and the line goes on to the dotted
    // layouts.
    if (line.size() == 9 && IsDigits(Cell(line, 4)) && IsDigits(Cell(line, 5)) && NoneEmpty(line, {3, 6, 7, 8}))
        return VSwitchLine{
            &Cell(line, 3), {Cell(line, 4), Cell(line, 5)}, &Cell(line, 6), &Cell(line, 7), &Cell(line, 8)};
    const std::optional<VCsvPoint> point = line.size() >= 8 ? DottedPoint(Cell(line, 4)) : std::nullopt;
    if (!point)
        return std::nullopt;
    // With the place in one cell, mark, direction and side stand one cell further left than in the
    // nine-cell layouts.
    if (line.size() == 8 && NoneEmpty(line, {3, 5, 6, 7}))
        return VSwitchLine{&Cell(line, 3), *point, &Cell(line, 5), &Cell(line, 6), &Cell(line, 7)};
    // Cell 5 is only recognized and stepped over, so the mark is again in cell 6.
    if (line.size() == 9 && Cell(line, 5) == L"перекр." && NoneEmpty(line, {3, 6, 7, 8}))
        return VSwitchLine{&Cell(line, 3), *point, &Cell(line, 6), &Cell(line, 7), &Cell(line, 8)};
    return std::nullopt;
}

// The itype is not the id of the mark's row: the import looks the id up in enu_cross_mark by it.
struct VCrossMark
{
    const wchar_t* text;
    int itype;
};

// Spellings of one mark share an itype, as "1/11П" and "1/11п" both give 5, because Find compares
// exactly and tells capital from small letters.
const VCrossMark kCrossMarks[] = {
    {L"Дв.", 1},   {L"Дв.перекр.", 1},  {L"Дв.перек.", 1},   {L"1/6", 2},  {L"1/9", 3},
    {L"1/11", 4},  {L"1/11П", 5},       {L"1/11п", 5},       {L"1/18", 6}, {L"1/18П", 7},
    {L"1/18п", 7}, {L"1/18П(2870)", 7}, {L"1/18п(2870)", 7}, {L"1/22", 8}, {L"1/22П", 9},
    {L"1/22п", 9}, {L"Гр.пути", 13},    {L"Тупик", 14},      {L"1/7", 21}, {L"1/5", 22},
};

struct VNamedValue
{
    const wchar_t* text;
    int value;
};

const VNamedValue kDirections[] = {{L"пш", -1}, {L"прш", 1}, {L"нет", 0}};
// Two words share the value 0, so the value alone cannot tell straight from undetermined.
// PointObjectNumber therefore takes the side's text.
const VNamedValue kSides[] = {{L"Вправо", 1}, {L"Влево", -1}, {L"Прямо", 0}, {L"Не опред.", 0}};

// Returns a pointer instead of the value because 0 is a valid value in the tables; only null means
// that the text is unknown. The first match counts.
template <class Entry, std::size_t N> const Entry* Find(const Entry (&table)[N], const std::wstring& text)
{
    for (const Entry& entry : table)
        if (text == entry.text)
            return &entry;
    return nullptr;
}

// The point object's number by the side (straight, left, right) and the direction (пш, прш); 0 where the pair
// has none.
int PointObjectNumber(const std::wstring& side, int direction)
{
    // The direction picks the first or second number of a side's pair: "Влево" with 1 gives 11 + 1
    // = 12, with -1 it gives 11. Direction 0 has no column and ends in 0.
    const int column = direction == -1 ? 0 : direction == 1 ? 1 : -1;
    if (column < 0)
        return 0;
    if (side == L"Прямо")
        return 9 + column;
    if (side == L"Влево")
        return 11 + column;
    if (side == L"Вправо")
        return 13 + column;
    return 0;
}
} // namespace

void ImportCsvSwitches(VGorsCsvRun& run, const VCsvLine& line)
{
    // The way comes from the direction's line, not from a cell of this one, so both codes must be
    // set before FindRecord can look by them.
    if (run.wayCode.empty() || run.distanceCode.empty())
        return;
    const std::optional<VSwitchLine> item = SwitchLine(line);
    if (!item)
    {
        if (!IsBlankOrHeader(line))
            run.LogUnknownFormat(
                L": Неизвестный формат таблицы CSV со стрелками. Просьба предоставить файл разработчику: ", line);
        return;
    }
    // FindRecord also sets the record that AddRow files the row under, and marks the line as
    // whole, so a line dropped further down for an unknown word is not mistaken for one cut off.
    WayDistanceRecord* record = run.FindRecord();
    if (record == nullptr)
        return;
    const VCrossMark* mark = Find(kCrossMarks, *item->mark);
    if (mark == nullptr)
    {
        WriteLog(LogLevelError, L"Неизвестная марка стрелки: " + *item->mark + L" (" + JoinFields(line) + L")");
        return;
    }
    const VNamedValue* direction = Find(kDirections, *item->direction);
    if (direction == nullptr)
    {
        WriteLog(LogLevelError,
                 L"Неизвестное направление стрелки: " + *item->direction + L" (" + JoinFields(line) + L")");
        return;
    }
    const VNamedValue* side = Find(kSides, *item->side);
    if (side == nullptr)
    {
        WriteLog(LogLevelError, L"Неизвестная сторона стрелки: " + *item->side + L" (" + JoinFields(line) + L")");
        return;
    }
    // Known words can still make a pair without a number, such as "нет" with any side or "Не
    // опред." with any direction; the line then ends here without a message.
    const int pointObject = PointObjectNumber(*item->side, direction->value);
    if (pointObject == 0)
        return;
    // The stored switches of the distance are replaced once a line of it is good: a dropped line deletes nothing.
    RegisterPointTable(run, "tpl_switch", *record, item->point);
    VLookupRow row = PeriodRow(run, "tpl_switch", *record);
    row.AddWideString("num", *item->number);
    row.AddWideString("km", item->point.km);
    row.AddWideString("m", item->point.m);
    // The mark and the point object need a lookup of their ids, whereas the numbers for direction
    // and side go into their columns as they stand.
    row.AddLookup("enu_cross_mark_id", "select id from enu_cross_mark where itype = ?", {std::to_wstring(mark->itype)});
    row.AddInt("enu_switch_dir_id", direction->value);
    row.AddInt("enu_side_id", side->value);
    row.AddLookup("enu_point_object_type_id", "select id from enu_point_object_type where number = ?",
                  {std::to_wstring(pointObject)});
    run.AddRow(std::move(row), record->Describe() + L" стрелка " + *item->number + L" " +
                                   FormatWayCoord(item->point.Coord()) + L" " + *item->mark + L" " + *item->direction +
                                   L" " + *item->side);
}

// Cell 7 must be filled for the line to count, yet it goes only into the description and not into
// the row. Lines of another shape are passed over without a message.
void ImportCsvEqualizingDevices(VGorsCsvRun& run, const VCsvLine& line)
{
    if (run.distanceCode.empty() || line.size() != 8 || Cell(line, 7).empty())
        return;
    const std::optional<VCsvStretch> stretch = SeparateStretch(line, 3);
    if (!stretch)
        return;
    WayDistanceRecord* record = RecordOf(run, Cell(line, 2));
    if (record == nullptr)
        return;
    RegisterStretchTable(run, "apr_cham_joint", *record, *stretch);
    VLookupRow row = PeriodRow(run, "apr_cham_joint", *record);
    AddStretch(row, *stretch);
    run.AddRow(std::move(row),
               record->Describe() + L" уравн.прибор " + stretch->Section().Describe() + L" (" + Cell(line, 7) + L")");
}
