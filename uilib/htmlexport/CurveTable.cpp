// The curve table of the marking. A curve takes a block of rows: the curve row (the whole curve, element -1, and
// the ramp before its first circular part), a row per circular part k (element k and the ramp after it), and
// after each of these a sub-row per further train category of the curve. The cells of the curve row are written
// as literal tags, those of the part rows through HtmlCellOpen (the class quoted); the speed cells of a train
// category never span rows, every other cell spans the curve's row span, and the tangents and the estimate span
// the whole block.

#include <iomanip>
#include <string>
#include <vector>

#include "baselib/geometry/Geodesy.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "uilib/htmlexport/CurveTableCells.h"
#include "uilib/htmlexport/CurveTables.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
const std::wstring SELECTED = L"selected";

// The cells of one row: literal tags in the curve row, HtmlCellOpen in the part rows.
class VCells
{
public:
    // The sign of the element alone selects the tag style, so every helper must pass the element
    // of the row it writes into: -1 for the curve row, 0 and up for circular parts.
    VCells(VCurvePage& page, std::int64_t element) : out(page.out), literal(element < 0) {}

    std::wstring Open(const std::wstring& className, std::size_t span) const
    {
        // Part rows leave the whole tag to HtmlCellOpen; the code below serves the curve row only.
        if (!literal)
            return HtmlCellOpen(VHtmlCellKind::Data, 0, span, className);
        std::wstring text = L"<td";
        // The class is written without quotes, so it must be a single word.
        if (!className.empty())
            text += L" class=" + className;
        // A span of 0 means no rowspan attribute at all, which is how the cells of one train
        // category are written. Class selected with span 3 gives the attributes class=selected
        // rowspan=3.
        if (span != 0)
            text += L" rowspan=" + std::to_wstring(span);
        return text + L">";
    }
    void Number(double value, int decimals, std::size_t span, const std::wstring& className = L"")
    {
        // The precision counts decimals only because the page stream is in fixed notation. It
        // stays set after the cell, so each writer of a number sets its own.
        out << Open(className, span) << std::setprecision(decimals) << value << HtmlTdClose();
    }
    void Integer(std::int64_t value, std::size_t span, const std::wstring& className = L"")
    {
        out << Open(className, span) << value << HtmlTdClose();
    }
    void Text(const std::wstring& text, std::size_t span, const std::wstring& className = L"")
    {
        // The text goes out unescaped, which lets callers pass entities such as a non-breaking
        // space; plain text with markup characters would have to be escaped before the call.
        out << Open(className, span) << text << HtmlTdClose();
    }
    void Speed(VSpeed speed, std::size_t span, const std::wstring& className)
    {
        out << Open(className, span);
        WriteSpeed(out, speed) << HtmlTdClose();
    }

    // Public so that cells with mixed content can be written piece by piece between Open and the
    // closing tag. It is the same stream as page.out, so writes through either keep their order.
    VTextFileWriter& out;

private:
    bool literal;
};

std::vector<VSpeed> AreaSpeeds(const VCurveSpeedAreas& areas)
{
    // Order and repeats of the areas are kept, so the list in the cell follows the areas one to
    // one.
    std::vector<VSpeed> speeds;
    for (const VCurveSpeedArea& area : areas)
        speeds.push_back(area.speed);
    return speeds;
}

void SpeedListCell(VCells& cells, const VCurveSpeedAreas& areas, bool bold)
{
    // The bold tags are opened and closed inside the cell. Span 0 keeps the cell to its own
    // category row.
    cells.out << cells.Open(SELECTED, 0) << (bold ? L"<b>" : L"");
    WriteSpeedList(cells.out, AreaSpeeds(areas)) << (bold ? L"</b>" : L"") << HtmlTdClose();
}

// The segment from plan mark 2k + 1 is circular part k; -1 asks for the least over every segment.
std::int64_t SegmentOf(std::int64_t element)
{
    // Segments are counted between neighbouring plan marks, so ramps have even numbers and
    // circular parts odd ones: part 0 is segment 1, part 1 is segment 3.
    return element < 0 ? -1 : 2 * element + 1;
}

// The 14 cells of one train category for the element; they never span rows.
void WriteSpeedCells(VCurvePage& page, const VCurve& curve, VSpeedCategory category, std::int64_t element)
{
    // The number and order of these cells must match the header columns from the speed type to the
    // repair ramp speed, and WriteDashCells, which stands in for them when a curve has no
    // category.
    VDataSet& data = page.data;
    VCells cells(page, element);
    cells.Text(SpeedCategoryText(category), 0, L"left");
    SpeedListCell(cells, curve.GetSpeedAreas(data, category, element), true);
    cells.Number(curve.GetMeanAnp(data, category, element), 2, 0);
    cells.Number(curve.GetMinAnpNorm(category, SegmentOf(element)), 2, 0);
    // GetMaxAnp takes the address of this variable for the place of the maximum, so the value cell
    // has to be written before the place cell. The psi maximum below works the same way.
    double anpPlace = 0;
    cells.Number(curve.GetMaxAnp(data, &anpPlace, category, element), 2, 0);
    cells.Number(curve.GetMinAnpNormMargin(category, SegmentOf(element)), 2, 0);
    cells.out << cells.Open(L"", 0);
    page.out << WayAt(page.data, anpPlace);
    cells.out << HtmlTdClose();
    SpeedListCell(cells, curve.GetSpeedAreasAnp(data, category, element), false);
    double psiPlace = 0;
    cells.Number(curve.GetMaxPsi(data, &psiPlace, category, element), 2, 0);
    cells.Number(VCurve::GetPsiNormForCategory(category), 2, 0);
    cells.out << cells.Open(L"", 0);
    page.out << WayAt(page.data, psiPlace);
    cells.out << HtmlTdClose();
    SpeedListCell(cells, curve.GetSpeedAreasPsi(data, category, element), false);
    // The two calls differ only in the 0 or 1 argument and fill the last two columns of the group,
    // the ramp speed and the ramp speed for repair.
    SpeedListCell(cells, curve.GetSpeedAreasRamp(data, category, 0, element), false);
    SpeedListCell(cells, curve.GetSpeedAreasRamp(data, category, 1, element), false);
}

void WriteDashCells(VTextFileWriter& out)
{
    // Fourteen cells, as many as WriteSpeedCells writes; one more or less would shift every column
    // to the right. The tags are literal in part rows too, since the function does not know the
    // element.
    out << L"<td class=left>-</td><td class=selected><b>-</b></td>"
        << L"<td>-</td><td>-</td><td>-</td><td>-</td><td>-</td>"
        << L"<td class=selected>-</td><td>-</td><td>-</td><td>-</td>"
        << L"<td class=selected>-</td><td class=selected>-</td><td class=selected>-</td>";
}

void WriteCurveHeader(VCurvePage& page)
{
    // Two header rows: groups and single columns in the first, the columns of each group in the
    // second. Every colspan must equal the number of cells written for that group; the loaded wear
    // has 10 and the unloaded wear 8, as WriteWearCells writes them.
    VTextFileWriter& out = page.out;
    out << L"<thead><tr>" << L"<th rowspan=2>No.<br>(ориент)</th>"
        << L"<th colspan=2>границы план</th><th colspan=2>границы ур</th>"
        << L"<th colspan=4 rowspan=2>ограничивающие метки<br>/&nbsp;&Delta;Анп</th>"
        << L"<th rowspan=2>угол</th><th rowspan=2>t<sub>1</sub></th><th rowspan=2>t<sub>2</sub></th>"
        << L"<th colspan=4>радиус</th><th colspan=5>возв</th><th colspan=5>шк</th><th colspan=6>расх шк</th>"
        << L"<th colspan=2>отжатия</th><th colspan=2>отвод план</th><th colspan=2>отвод ур</th>"
        << L"<th rowspan=2>&Delta; коорд</th>" << L"<th rowspan=2>Тип скорости</th><th rowspan=2>V<sub>прк</sub></th>"
        << L"<th colspan=2>a<sub>нп</sub><th colspan=3>a<sub>г</sub></th><th rowspan=2>V<sub>кр</sub></th>"
        << L"<th colspan=3>psi</th><th rowspan=2>V<sub>из</sub></th>"
        << L"<th rowspan=2>V<sub>пр</sub></th><th rowspan=2>V<sub>пр рем</sub></th>"
        << L"<th rowspan=2>V<sub>+0.3</sub></th><th rowspan=2>V<sub>-0.3</sub></th>"
        << L"<th rowspan=2>h<sub>опт</sub></th><th rowspan=2>a<sub>опт</sub></th>"
        << L"<th colspan=10>износ нагр</th><th colspan=8>износ ненагр</th>"
        << L"<th colspan=2>план</th><th colspan=2>ур</th><th colspan=2>a<sub>нп</sub></th>"
        << L"<th colspan=2>коорд</th>" << L"<th rowspan=2>P<sub>сум</sub></th>";
    // The same condition guards WriteExperimentalCell, so the column has either both its heading
    // and its cells or neither.
    if (page.HasExperimentalAnp())
        out << L"<th rowspan=2>V<sub>кр</sub> эксп</th>";
    out << HtmlTrClose() << L'\n';
    out << L"<tr><th>нач</th><th>кон</th>" << L"<th>нач</th><th>кон</th>"
        << L"<th>мин</th><th>ср</th><th>макс</th><th>СКО</th>"
        << L"<th>мин</th><th>ср</th><th>ср.факт</th><th>макс</th><th>СКО</th>"
        << L"<th>мин</th><th>ср</th><th>макс</th><th>СКО</th><th>% сбоев</th>"
        << L"<th>перед ср</th><th>перед макс</th><th>% сбоев</th>"
        << L"<th>задн ср</th><th>задн макс</th><th>% сбоев</th>" << L"<th>отж ср</th><th>отж макс</th>"
        << L"<th>ср</th><th>макс</th>" << L"<th>ср</th><th>макс</th>"
        << L"<th>ср</th><th>порог</th><th>макс</th><th>порог</th><th>коорд</th>"
        << L"<th>макс</th><th>порог</th><th>коорд</th>" << L"<th>&gt;6</th><th>&gt;10</th><th>&gt;15</th>"
        << L"<th>мин</th><th>ср</th><th>макс</th><th>ско</th>" << L"<th>корр</th><th>% сбоев</th><th>% сбоев корр</th>"
        << L"<th>&gt;6</th><th>&gt;10</th><th>&gt;15</th>"
        << L"<th>мин</th><th>ср</th><th>макс</th><th>ско</th><th>% сбоев</th>"
        << L"<th>P</th><th>D</th><th>P</th><th>D</th><th>P</th><th>D</th>" << L"<th>P</th><th>D</th></tr></thead>"
        << L'\n';
}

void WriteGeometryCells(VCurvePage& page, const VCurve& curve, std::int64_t element, std::size_t span)
{
    // Writes 22 cells in the order of the header: 4 for radius, 5 for level, 5 for width, 6 for
    // width differences and 2 for pull. A new value needs its heading at the same place.
    VDataSet& data = page.data;
    VCells cells(page, element);
    cells.Number(curve.GetMinRadius(data, element), 0, span);
    cells.Number(curve.GetMeanRadius(data, element), 0, span);
    cells.Number(curve.GetMaxRadius(data, element), 0, span);
    cells.Number(curve.GetRadiusSD(data, element), 2, span);
    cells.Number(curve.GetMinLevel(data, element), 0, span);
    cells.Number(curve.GetMeanLevel(data, element), 0, span);
    cells.Number(curve.GetMeanMeasuredLevel(data, element), 0, span);
    cells.Number(curve.GetMaxLevel(data, element), 0, span);
    cells.Number(curve.GetLevelSD(data, element), 2, span);
    cells.Number(curve.GetMinWidth(data, element), 0, span);
    cells.Number(curve.GetMeanWidth(data, element), 0, span);
    cells.Number(curve.GetMaxWidth(data, element), 0, span);
    cells.Number(curve.GetWidthSD(data, element), 2, span);
    cells.Number(curve.GetWidthBugPercent(data, element), 2, span);
    cells.Number(curve.GetMeanWidthDiffFront(data, element), 2, span);
    cells.Number(curve.GetMaxWidthDiffFront(data, element), 2, span);
    cells.Number(curve.GetWidthDiffCorruptFront(data, element), 2, span);
    cells.Number(curve.GetMeanWidthDiffBack(data, element), 2, span);
    cells.Number(curve.GetMaxWidthDiffBack(data, element), 2, span);
    cells.Number(curve.GetWidthDiffCorruptBack(data, element), 2, span);
    // The curve row shows no pull values, but the two empty cells must be there, or the ramp
    // columns after them would move left.
    if (element < 0)
        cells.out << cells.Open(L"", span) << HtmlTdClose() << cells.Open(L"", span) << HtmlTdClose();
    else
    {
        cells.Number(curve.GetMeanPull(data, element), 2, span);
        cells.Number(curve.GetMaxPull(data, element), 2, span);
    }
}

// The ramp that the row describes: the one before the first circular part in the curve row, the one after
// circular part k in its row.
void WriteRampCells(VCurvePage& page, const VCurve& curve, std::size_t transition, std::int64_t element,
                    std::size_t span)
{
    // Callers pass transition 0 for the curve row and k + 1 for circular part k, so a curve with
    // two parts shows its three ramps 0, 1 and 2 once each.
    VDataSet& data = page.data;
    VCells cells(page, element);
    cells.Number(curve.GetCurvRampSlope(data, transition), 2, span);
    cells.Number(curve.GetMaxCurvRampSlope(data, transition), 2, span);
    cells.Number(curve.GetLevelRampSlope(data, transition), 2, span);
    // The two checks are kept apart because each has its own mark, N or R, after the slope. Either
    // one is enough to make the slope bold, and both marks can appear together.
    const bool overFirst = curve.HasRampSpeedExcess(data, false, static_cast<std::int64_t>(transition));
    const bool overSecond = curve.HasRampSpeedExcess(data, true, static_cast<std::int64_t>(transition));
    const bool over = overFirst || overSecond;
    cells.out << cells.Open(L"", span) << (over ? L"<b>" : L"") << std::setprecision(2)
              << curve.GetMaxLevelRampSlope(data, transition) << (over ? L"</b>" : L"")
              << (overFirst ? L"<sup>N</sup>" : L"") << (overSecond ? L"<sup>R</sup>" : L"") << HtmlTdClose();
    // One cell gathers the mark offset, the middle of the ramp, its length and its level change.
    // The cast drops the fraction of the length, so 59.8 is shown as 59, while offset and level
    // change keep two decimals.
    cells.out << cells.Open(L"", span) << std::setprecision(2) << curve.GetRampMarkOffset(data, transition) << L" @ "
              << HtmlNobrOpen() << KmPosText(curve.GetRampMiddle(data, transition)) << HtmlNobrClose() << L" (L="
              << static_cast<std::int64_t>(curve.GetRampLength(data, transition)) << L", dH="
              << curve.GetRampLevelChange(data, transition) << L")" << HtmlTdClose();
}

void WriteFirstCategoryCells(VCurvePage& page, const VCurveEntry& entry, std::int64_t element)
{
    // The empty case is tested first because the other branch dereferences the first entry. That
    // category shares the main row; WriteCategoryRows adds the others.
    if (entry.speeds.IsEmpty())
        WriteDashCells(page.out);
    else
        WriteSpeedCells(page, entry.curve, (*entry.speeds.GetEntries().begin()).first, element);
}

void WriteLevelSpeedCells(VCurvePage& page, const VCurveEntry& entry, std::int64_t element)
{
    VDataSet& data = page.data;
    VCells cells(page, element);
    // These values do not depend on a train category, so the cells are written once and span the
    // sub-rows of all categories.
    const std::size_t span = entry.rowSpan;
    cells.Speed(entry.curve.GetMaxSpeedByLevel(data, element), span, SELECTED);
    cells.Speed(entry.curve.GetMinSpeedByLevel(data, element), span, SELECTED);
    // The optimal level and its acceleration are given per circular part only. The curve row fills
    // both columns with blank cells to keep the later ones in place.
    if (element < 0)
    {
        cells.Text(L"&nbsp;", span, SELECTED);
        cells.Text(L"&nbsp;", span, SELECTED);
        return;
    }
    const VOptimalLevel optimal = entry.curve.GetOptimalLevel(data, element, true);
    // Both values need a valid result and at least one train category; otherwise dashes fill the
    // two columns.
    if (optimal.valid && !entry.speeds.IsEmpty())
    {
        cells.Number(optimal.level, 2, span, SELECTED);
        cells.Number(optimal.anp, 2, span, SELECTED);
    }
    else
    {
        cells.Text(L"-", span, SELECTED);
        cells.Text(L"-", span, SELECTED);
    }
}

void WriteWearCells(VCurvePage& page, const VCurve& curve, std::int64_t element, std::size_t span)
{
    VDataSet& data = page.data;
    VCells cells(page, element);
    // The thresholds must stay in step with the headings over 6, over 10 and over 15, here and in
    // the unloaded group below.
    for (float threshold : {6.0f, 10.0f, 15.0f})
        cells.Number(curve.GetWearLenAbove(data, threshold, element), 0, span);
    cells.Number(curve.GetMinWear(data, element), 0, span);
    cells.Number(curve.GetMeanWear(data, element), 0, span);
    cells.Number(curve.GetMaxWearOnElement(data, element), 0, span);
    cells.Number(curve.GetSKOWear(data, element), 2, span);
    cells.Number(curve.GetCorrWear(data, element), 0, span);
    cells.Number(curve.GetWearBugPercent(data, element), 2, span);
    cells.Number(curve.GetCorrWearCorruptPercent(data, element), 2, span);
    for (float threshold : {6.0f, 10.0f, 15.0f})
        cells.Number(curve.GetUnloadedWearLength(data, threshold, element), 0, span);
    cells.Number(curve.GetMinWearUnloaded(data, element), 0, span);
    cells.Number(curve.GetMeanWearUnloaded(data, element), 0, span);
    cells.Number(curve.GetMaxWearUnloaded(data, element), 0, span);
    cells.Number(curve.GetWearUnloadedSD(data, element), 2, span);
    cells.Number(curve.GetWearUnloadedBugPercent(data, element), 2, span);
}

// The estimate of the whole curve, in the curve row only.
void WriteEstimateCells(VCurvePage& page, const VCurveEntry& entry)
{
    VDataSet& data = page.data;
    const VCurve& curve = entry.curve;
    // These cells cover the whole block, so no part row or category sub-row may write anything in
    // these columns. With two circular parts and three categories each cell spans 9 rows.
    const std::size_t span = entry.blockSpan;
    const bool hasCategory = !entry.speeds.IsEmpty();
    VCells cells(page, -1);
    cells.Number(curve.GetScorePlan(data), 2, span);
    cells.Integer(curve.GetDegreePlan(data), span);
    cells.Number(curve.GetScoreLevel(data), 2, span);
    cells.Integer(curve.GetDegreeLevel(data), span);
    // Without a train category the acceleration score, its degree and the total are dashes; plan,
    // level and coordinate scores are still shown.
    if (hasCategory)
    {
        cells.Number(curve.GetScoreAnp(data), 2, span);
        cells.Integer(curve.GetDegreeAnp(data), span);
    }
    else
    {
        cells.Text(L"-", span);
        cells.Text(L"-", span);
    }
    cells.Number(curve.GetScoreCoord(data), 2, span);
    cells.Integer(curve.GetDegreeCoord(data), span);
    if (hasCategory)
        cells.Number(curve.GetEstimate(data), 2, span);
    else
        cells.Text(L"-", span);
}

void WriteExperimentalCell(VCurvePage& page, const VCurveEntry& entry, std::int64_t element)
{
    // Must be the last cell of its row. In part rows the estimate cells of the curve row still
    // occupy their columns through the block span, so this cell lands in the last column there
    // too.
    if (!page.HasExperimentalAnp())
        return;
    VCells cells(page, element);
    cells.Speed(entry.curve.GetExperimentalVkr(page.data, page.experimentalAnp, element), entry.rowSpan, SELECTED);
}

// A sub-row per further train category of the curve, for the element.
void WriteCategoryRows(VCurvePage& page, const VCurveEntry& entry, std::int64_t element)
{
    // The first category is passed over because WriteFirstCategoryCells has already put it in the
    // main row. Three categories give two sub-rows, which together with the main row fill a
    // rowSpan of 3; with one or none nothing is written.
    bool first = true;
    for (const auto& [category, speed] : entry.speeds.GetEntries())
    {
        if (!first)
        {
            page.out << HtmlTrOpen();
            // A sub-row holds just the cells of its category. The columns on both sides are
            // covered by cells of the rows above that span rowSpan or the whole block.
            WriteSpeedCells(page, entry.curve, category, element);
            page.out << HtmlTrClose();
        }
        first = false;
    }
}

void WriteCurveRow(VCurvePage& page, const VCurveEntry& entry)
{
    // The calls below follow the header columns from left to right, so they cannot be reordered
    // without changing WriteCurveHeader.
    VDataSet& data = page.data;
    const VCurve& curve = entry.curve;
    const std::size_t span = entry.rowSpan;
    page.out << L"<tr><th rowspan=" << span << L">" << entry.number << L"<br>(" << SideText(curve.GetSide())
             << L")</th>";
    WriteCurveLeadCells(page, curve, -1, span);
    VCells cells(page, -1);
    // The tangents belong to the curve as a whole and span its block, which is why WritePartRow
    // has no cells for them.
    cells.Number(curve.GetTangentLength1(data), 2, entry.blockSpan);
    cells.Number(curve.GetTangentLength2(data), 2, entry.blockSpan);
    WriteGeometryCells(page, curve, -1, span);
    WriteRampCells(page, curve, 0, -1, span);
    WriteFirstCategoryCells(page, entry, -1);
    WriteLevelSpeedCells(page, entry, -1);
    WriteWearCells(page, curve, -1, span);
    WriteEstimateCells(page, entry);
    WriteExperimentalCell(page, entry, -1);
    page.out << HtmlTrClose() << L'\n';
    // Comes after the closing tag because the sub-rows are table rows of their own, and before the
    // first part row because the spans above count on them following directly.
    WriteCategoryRows(page, entry, -1);
}

void WritePartRow(VCurvePage& page, const VCurveEntry& entry, std::size_t part)
{
    // The element is signed because -1 stands for the whole curve; a circular part is its index
    // from 0.
    const std::int64_t element = static_cast<std::int64_t>(part);
    const std::size_t span = entry.rowSpan;
    page.out << HtmlTrOpen();
    // The header cell is followed by the same groups as in the curve row, without the tangents and
    // the estimate, whose cells reach down from that row.
    WritePartHeaderCell(page, element, span);
    WriteCurveLeadCells(page, entry.curve, element, span);
    WriteGeometryCells(page, entry.curve, element, span);
    // Part k shows the ramp behind it, number k + 1; ramp 0 is already in the curve row.
    WriteRampCells(page, entry.curve, part + 1, element, span);
    WriteFirstCategoryCells(page, entry, element);
    WriteLevelSpeedCells(page, entry, element);
    WriteWearCells(page, entry.curve, element, span);
    WriteExperimentalCell(page, entry, element);
    page.out << HtmlTrClose();
    WriteCategoryRows(page, entry, element);
    page.out << L'\n';
}

void WriteCurveRows(VCurvePage& page, const VCurveEntry& entry)
{
    // The curve row must come first, since its block-wide cells reach down over the part rows.
    // Each row brings its category sub-rows, so the total equals blockSpan.
    WriteCurveRow(page, entry);
    for (std::size_t part = 0; part < entry.radiusCount; ++part)
        WritePartRow(page, entry, part);
}
} // namespace

// keepCurve keeps its null default, so every curve that passes the check of the walk is shown. The
// constant is visible to other source files only through its extern declaration in the included
// header, because a const object is otherwise local to its file.
const VCurveTable CURVE_TABLE{WriteCurveHeader, WriteCurveRows};

void WritePartHeaderCell(VCurvePage& page, std::int64_t element, std::size_t span)
{
    // Elements count from 0 but the label from 1, so element 0 is shown as R1. Defined outside the
    // unnamed namespace so that other tables can use it as well.
    page.out << HtmlCellOpen(VHtmlCellKind::Header, 0, span, L"") << L"R" << element + 1 << HtmlThClose();
}

void WriteCurveLeadCells(VCurvePage& page, const VCurve& curve, std::int64_t element, std::size_t span)
{
    VDataSet& data = page.data;
    VCells cells(page, element);
    // The curve row shows the outermost bounds 0 and 3, ramps included. A part row shows bounds 1
    // and 2, the ends of the circular part itself.
    const int first = element < 0 ? 0 : 1;
    const int last = element < 0 ? 3 : 2;
    // Kind 0 fills the two plan columns and kind 1 the two level columns, each with start and end.
    for (int kind : {0, 1})
        for (int bound : {first, last})
        {
            cells.out << cells.Open(L"", span);
            page.out << WayAt(page.data, curve.GetMarkAbsCoord(data, kind, bound, element));
            cells.out << HtmlTdClose();
        }
    // All four bounds are listed here, in part rows as well, each with its mark index and, below
    // it, the acceleration difference at that mark. The passenger category is used whatever
    // categories the curve has, so the cells are filled even for a curve without speeds.
    for (int bound = 0; bound < 4; ++bound)
    {
        const std::size_t mark = curve.GetElementBoundIndex(element, bound);
        cells.out << cells.Open(L"", span) << mark << L"<br>" << std::setprecision(2)
                  << curve.GetMarkAnpDelta(data, PassengerCategory, mark) << HtmlTdClose();
    }
    // The angle is converted from radians and shown in degrees with two decimals.
    cells.Number(RadToDeg(curve.GetTurnAngle(data, element)), 2, span);
}
