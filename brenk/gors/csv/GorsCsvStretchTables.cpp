// The table kinds of stretches with one value each: concrete sleepers, gauge norms, straight stretches with a
// raised rail and straight stretches aligned by the left rail.

#include "brenk/gors/csv/GorsCsvCells.h"
#include "brenk/gors/csv/GorsCsvLineSteps.h"
#include "brenk/gors/csv/GorsCsvTables.h"

namespace
{
struct VStretchKind
{
    const char* table;
    // Whether the line has a value cell after the stretch.
    bool hasValue;
    // A value that does not fit makes the line fit no layout.
    bool (*accepts)(const std::wstring& value);
    // The further column from the value.
    void (*write)(VLookupRow& row, const std::wstring& value);
    const wchar_t* words;
    // The description's text after the section.
    std::wstring (*extra)(const std::wstring& value);
    const wchar_t* unknownFormat;
    // The message's words for a stretch of no length, which is dropped alone: the table holds a stretch only from a
    // start before its end.
    const wchar_t* zeroLength;
};

int CrosstieType(const std::wstring& value)
{
    return value == L"до 1996" ? 1 : value == L"после 1996" ? 2 : 0;
}

int RaisedRailNorm(const std::wstring& value)
{
    return value == L"прав" ? 1 : value == L"лев" ? 3 : 0;
}

bool IsCrosstieType(const std::wstring& value)
{
    return CrosstieType(value) != 0;
}

bool IsRaisedRail(const std::wstring& value)
{
    return RaisedRailNorm(value) != 0;
}

bool AnyValue(const std::wstring&)
{
    return true;
}

void WriteCrosstieType(VLookupRow& row, const std::wstring& value)
{
    row.AddInt("enu_crosstie_type_id", CrosstieType(value));
}

void WriteGaugeNorm(VLookupRow& row, const std::wstring& value)
{
    row.AddLookup("enu_norma_width_id", "select id from enu_norma_width where norma = ?", {value});
}

void WriteRaisedRail(VLookupRow& row, const std::wstring& value)
{
    row.AddInt("enu_norma_level_id", RaisedRailNorm(value));
}

void WriteLeftAlignment(VLookupRow& row, const std::wstring&)
{
    row.AddInt("enu_side_id", -1);
}

std::wstring AfterBlank(const std::wstring& value)
{
    return L" " + value;
}

std::wstring Millimetres(const std::wstring& value)
{
    return L" " + value + L" мм";
}

std::wstring Nothing(const std::wstring&)
{
    return {};
}

const VStretchKind kCrossties{
    "apr_crosstie",
    true,
    IsCrosstieType,
    WriteCrosstieType,
    L" жбш ",
    AfterBlank,
    L": Неизвестный формат таблицы CSV с типами шпал. Просьба предоставить файл разработчику: ",
    L" участки шпалы длиной 0 в точке "};
const VStretchKind kGaugeNorms{
    "apr_norma_width",
    true,
    IsDigits,
    WriteGaugeNorm,
    L" норма шк ",
    Millimetres,
    L": Неизвестный формат таблицы CSV с нормами ШК. Просьба предоставить файл разработчику: ",
    L" участок нормы шк длиной 0 не загружен, точка "};
const VStretchKind kRaisedRails{
    "apr_norma_level",
    true,
    IsRaisedRail,
    WriteRaisedRail,
    L" возв нить ",
    AfterBlank,
    L": Неизвестный формат таблицы CSV с возвышениями в  прямых. Просьба предоставить файл разработчику: ",
    L" участок возв нити длиной 0 не загружен, точка "};
const VStretchKind kLeftAlignments{
    "apr_straight_side",
    false,
    AnyValue,
    WriteLeftAlignment,
    L" лев.рихт.нить ",
    Nothing,
    L": Неизвестный формат таблицы CSV с левой рихт. нитью. Просьба предоставить файл разработчику: ",
    L" участок лев.рихт.нити длиной 0 не загружен, точка "};

struct VStretchLine
{
    VCsvStretch stretch;
    std::wstring value;
};

// Kilometre and metre in cells of their own (7 cells and the value), or each end as one "km.m" cell (5 cells and
// the value).
std::optional<VStretchLine> StretchLine(const VStretchKind& kind, const VCsvLine& line)
{
    const std::size_t extra = kind.hasValue ? 1 : 0;
    std::optional<VCsvStretch> stretch;
    std::size_t valueCell = 0;
    if (line.size() == 7 + extra)
    {
        stretch = SeparateStretch(line, 3);
        valueCell = 7;
    }
    else if (line.size() == 5 + extra)
    {
        stretch = DottedStretch(line, 3);
        valueCell = 5;
    }
    if (!stretch)
        return std::nullopt;
    const std::wstring value = kind.hasValue ? Cell(line, valueCell) : std::wstring();
    if (!kind.accepts(value))
        return std::nullopt;
    return VStretchLine{*stretch, value};
}

void ImportStretch(const VStretchKind& kind, VGorsCsvRun& run, const VCsvLine& line)
{
    if (run.distanceCode.empty())
        return;
    const std::optional<VStretchLine> item = StretchLine(kind, line);
    if (!item)
    {
        if (!IsBlankOrHeader(line))
            run.LogUnknownFormat(kind.unknownFormat, line);
        return;
    }
    WayDistanceRecord* record = RecordOf(run, Cell(line, 2));
    if (record == nullptr || IsDroppedZeroLength(*record, item->stretch, kind.zeroLength))
        return;
    RegisterStretchTable(run, kind.table, *record, item->stretch);
    VLookupRow row = PeriodRow(run, kind.table, *record);
    AddStretch(row, item->stretch);
    kind.write(row, item->value);
    run.AddRow(std::move(row),
               record->Describe() + kind.words + item->stretch.Section().Describe() + kind.extra(item->value));
}
} // namespace

void ImportCsvCrossties(VGorsCsvRun& run, const VCsvLine& line)
{
    ImportStretch(kCrossties, run, line);
}

void ImportCsvGaugeNorms(VGorsCsvRun& run, const VCsvLine& line)
{
    ImportStretch(kGaugeNorms, run, line);
}

void ImportCsvRaisedRails(VGorsCsvRun& run, const VCsvLine& line)
{
    ImportStretch(kRaisedRails, run, line);
}

void ImportCsvLeftAlignments(VGorsCsvRun& run, const VCsvLine& line)
{
    ImportStretch(kLeftAlignments, run, line);
}
