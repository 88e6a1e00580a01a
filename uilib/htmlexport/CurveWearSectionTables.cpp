// The stretches of a curve whose wear exceeds a threshold: both rails over every whole millimetre, the outer face
// of the thrust rail over EXT_WEAR_THRESHOLD, and both rails by the ranges of the picket wear condition.

#include <algorithm>
#include <deque>

#include "baselib/types/Directions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VCurve.h"
#include "uilib/htmlexport/CurveTableCells.h"
#include "uilib/htmlexport/CurveWearTables.h"

namespace
{
// Writes three HTML tables that list, curve by curve, the stretches where rail wear passes a
// limit. A row writer asks the curve for its stretches, works out how many rows they take, then
// writes the curve's own cells spanning that many. Those cells leave the row open, so the first
// stretch continues in it and later rows open their own. The number of decimals is state of the
// shared writer and stays until it is changed, so it is set again wherever whole numbers and
// fractions alternate.
constexpr std::int64_t WHOLE_CURVE = -1;
// VCurveWearStretch::rail of the thrust rail.
constexpr std::int32_t LOADED_RAIL = 1;

// The number, the curve's start and its end, each spanning the curve's rows.
void WriteCurveCells(VTextFileWriter& out, const VCurveEntry& entry, VDataSet& data, std::size_t rows)
{
    out << HtmlTrOpen() << HtmlThOpenSpan(0, rows, L"") << entry.number << HtmlThClose();
    out << HtmlTdOpenSpan(0, rows, L"") << CurveStartWay(data, entry.curve) << HtmlTdClose();
    out << HtmlTdOpenSpan(0, rows, L"") << CurveEndWay(data, entry.curve) << HtmlTdClose() << L"\n";
}

// Ten columns: three are filled by WriteCurveCells and seven by WriteThresholdRail, whose dash
// branch and stretch loop must both keep to that number.
void WriteThresholdHeader(VCurvePage& page)
{
    page.out << L"<thead><tr>" << L"\n"
             << L"<th>No.</th>" << L"\n"
             << L"<th>начало</th><th>конец</th>" << L"\n"
             << L"<th>Нить</th>" << L"\n"
             << L"<th>порог</th><th>максимум</th><th>к-та максимума</th>" << L"\n"
             << L"<th>начало</th><th>конец</th><th>длина</th></tr></thead>" << L"\n";
}

// One rail: its label spanning its stretches, each stretch a row of threshold, maximum, place of the maximum,
// start, end and length; a row of dashes without stretches. The first row goes on from the row already open.
void WriteThresholdRail(VTextFileWriter& out, VDataSet& data, const std::wstring& label,
                        const std::vector<VExtWearStretch>& stretches)
{
    if (stretches.empty())
    {
        // The label and six dashes fill the same seven columns as a labelled stretch.
        out << L"<td>" << label << L"</td><td>-</td><td>-</td><td>-</td><td>-</td><td>-</td><td>-</td>"
            << HtmlTrClose() << L"\n";
        return;
    }
    out << HtmlTdOpenSpan(0, stretches.size(), L"left") << label << L" (" << stretches.size() << L")"
        << HtmlTdClose() << L"\n";
    for (std::size_t i = 0; i < stretches.size(); ++i)
    {
        const VExtWearStretch& stretch = stretches[i];
        if (i > 0)
            out << HtmlTrOpen();
        // Thresholds print as whole numbers and the maximum with two decimals, so a threshold of
        // 12 and a wear of 12.346 read 12 and 12.35.
        SetDecimals(out, 0);
        WriteCell(out, stretch.threshold);
        SetDecimals(out, 2);
        WriteCell(out, stretch.maxWear);
        WriteCell(out, WayAt(data, stretch.maxWearCoord));
        WriteCell(out, WayAt(data, stretch.start));
        WriteCell(out, WayAt(data, stretch.end));
        SetDecimals(out, 0);
        WriteCell(out, stretch.end - stretch.start);
        out << HtmlTrClose() << L"\n";
    }
}

void WriteThresholdRows(VCurvePage& page, const VCurveEntry& entry)
{
    VTextFileWriter& out = page.out;
    const std::vector<VExtWearStretch> loaded = entry.curve.GetExtWearStats(page.data, PRM_UNI_WEAR, true);
    const std::vector<VExtWearStretch> unloaded =
        entry.curve.GetExtWearStats(page.data, PRM_UNI_WEAR_UNLOADED, true);
    // A rail without stretches still takes one row of dashes, so it counts as 1: three stretches
    // on one rail and none on the other give 3 + 1 = 4. With a smaller span the last row would
    // start under the curve's number.
    const std::size_t rows = std::max<std::size_t>(loaded.size(), 1) + std::max<std::size_t>(unloaded.size(), 1);
    WriteCurveCells(out, entry, page.data, rows);
    WriteThresholdRail(out, page.data, L"Нагруженная", loaded);
    // The first call has closed its last row in either branch, and WriteThresholdRail expects to
    // find a row already open.
    out << HtmlTrOpen();
    WriteThresholdRail(out, page.data, L"Ненагруженная", unloaded);
}

void WriteOuterWearHeader(VCurvePage& page)
{
    page.out << L"<thead><tr>" << L"\n"
             << L"<th>No.</th>" << L"\n"
             << L"<th>начало</th><th>конец</th>" << L"\n"
             << L"<th>максимум, мм</th><th>к-та максимума</th>" << L"\n"
             << L"<th>начало</th><th>конец</th><th>длина, м</th></tr></thead>" << L"\n";
}

void WriteOuterWearRows(VCurvePage& page, const VCurveEntry& entry)
{
    VTextFileWriter& out = page.out;
    VDataSet& data = page.data;
    // With false, unlike the true of the threshold table, the stretches belong to a single limit,
    // which is why this table has no threshold column.
    const std::vector<VExtWearStretch> stretches =
        entry.curve.GetExtWearStats(data, entry.curve.GetExtWearParamCode(), false);
    const std::size_t rows = std::max<std::size_t>(stretches.size(), 1);
    out << HtmlTrOpen() << HtmlThOpenSpan(0, rows, L"") << entry.number << HtmlThClose() << L"\n";
    out << HtmlTdOpenSpan(0, rows, L"") << CurveStartWay(data, entry.curve) << HtmlTdClose() << L"\n";
    out << HtmlTdOpenSpan(0, rows, L"") << CurveEndWay(data, entry.curve) << HtmlTdClose() << L"\n";
    // This closes the row that the curve cells opened, and the loop below then has nothing to
    // write. The five dashes stand for the maximum, its place, start, end and length.
    if (stretches.empty())
        out << L"<td>-</td><td>-</td><td>-</td><td>-</td><td>-</td>" << HtmlTrClose() << L"\n";
    for (std::size_t i = 0; i < stretches.size(); ++i)
    {
        const VExtWearStretch& stretch = stretches[i];
        if (i > 0)
            out << L"\n" << HtmlTrOpen();
        SetDecimals(out, 2);
        WriteCell(out, stretch.maxWear);
        WriteCell(out, WayAt(data, stretch.maxWearCoord));
        WriteCell(out, WayAt(data, stretch.start));
        WriteCell(out, WayAt(data, stretch.end));
        SetDecimals(out, 0);
        WriteCell(out, stretch.end - stretch.start);
        out << HtmlTrClose() << L"\n";
    }
    out << L"\n\n";
}

void WriteRangeHeader(VCurvePage& page)
{
    page.out << L"<thead><tr><th rowspan=2>No.</th>" << L"\n"
             << L"<th rowspan=2>начало</th><th rowspan=2>конец</th>" << L"\n"
             << L"<th rowspan=2>радиус</th><th rowspan=2>ориентация</th>" << L"\n"
             << L"<th colspan=4>упорная нить</th><th colspan=4>неупорная нить</th></tr>" << L"\n"
             << L"<tr><th>начало</th><th>конец</th><th>диапазон</th><th>максимум</th>" << L"\n"
             << L"<th>начало</th><th>конец</th><th>диапазон</th><th>максимум</th></tr></thead>" << L"\n";
}

// Start, end, range and maximum of a stretch; four empty cells for none.
void WriteRangeStretch(VTextFileWriter& out, VDataSet& data, const VCurveWearStretch* stretch)
{
    static const wchar_t* const RANGE_CELLS[] = {L"<td>5...12</td>", L"<td>12...15</td>", L"<td>15...20</td>",
                                                  L"<td>&gt;20</td>"};
    // Without the empty cells, a missing stretch of the thrust rail would let the other rail's
    // cells move into its columns.
    if (stretch == nullptr)
    {
        out << HtmlEmptyCells(4);
        return;
    }
    WriteCell(out, WayAt(data, stretch->start));
    WriteCell(out, WayAt(data, stretch->end));
    // The clamp keeps the index inside the four labels: a band of 5 gives the last label and a
    // band of -1 the first.
    out << RANGE_CELLS[std::clamp(stretch->band, 0, 3)];
    SetDecimals(out, 0);
    WriteCell(out, stretch->maxWear);
}

// WriteRangeRows needs a curve for which this is true: with no stretches, its loop, which closes
// the row holding the curve's cells, would not run.
bool HasRangeStretches(VCurvePage& page, const VCurveEntry& entry)
{
    return !entry.curve.GetWearStretches(page.data).empty();
}

void WriteRangeRows(VCurvePage& page, const VCurveEntry& entry)
{
    VTextFileWriter& out = page.out;
    VDataSet& data = page.data;
    const std::deque<VCurveWearStretch> stretches = entry.curve.GetWearStretches(data);
    // The thrust rail's stretches come first, then the other rail's.
    const auto loaded = static_cast<std::size_t>(
        std::count_if(stretches.begin(), stretches.end(),
                      [](const VCurveWearStretch& stretch) { return stretch.rail == LOADED_RAIL; }));
    const std::size_t unloaded = stretches.size() - loaded;
    // The rails stand side by side here instead of one below the other as in the threshold table,
    // so the longer list sets the height: 3 and 1 stretches take 3 rows, not 4.
    const std::size_t rows = std::max(loaded, unloaded);
    const std::wstring open = HtmlTdOpenSpan(0, rows, L"");
    out << HtmlTrOpen() << open << entry.number << HtmlTdClose();
    out << open << CurveStartWay(data, entry.curve) << HtmlTdClose();
    out << open << CurveEndWay(data, entry.curve) << HtmlTdClose();
    SetDecimals(out, 0);
    out << open << entry.curve.GetMeanRadius(data, WHOLE_CURVE) << HtmlTdClose();
    out << open << SideText(entry.curve.GetSide()) << HtmlTdClose();
    for (std::size_t k = 0; k < rows; ++k)
    {
        if (k > 0)
            out << HtmlTrOpen();
        // With 3 stretches on the thrust rail and 1 on the other, row 0 pairs stretches[0] with
        // stretches[3], and rows 1 and 2 pass null for the other rail. The pairing is by index
        // alone, so two stretches in one row need not lie at the same place.
        WriteRangeStretch(out, data, k < loaded ? &stretches[k] : nullptr);
        WriteRangeStretch(out, data, k < unloaded ? &stretches[loaded + k] : nullptr);
        out << HtmlTrClose() << L"\n";
    }
}
} // namespace

const VCurveTable WEAR_THRESHOLD_TABLE{WriteThresholdHeader, WriteThresholdRows, nullptr};
const VCurveTable OUTER_WEAR_TABLE{WriteOuterWearHeader, WriteOuterWearRows, nullptr};
const VCurveTable WEAR_RANGE_TABLE{WriteRangeHeader, WriteRangeRows, HasRangeStretches};
