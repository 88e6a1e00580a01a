// The model curve table: a curve row and a row per circular part, each with the leading columns of the curve
// table, then the model's own columns, one cell per train category of the page in each speed group, so that
// every row has as many cells whatever categories the model itself has. The status cell spans the block.

#include <iomanip>
#include <string>
#include <vector>

#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "uilib/htmlexport/CurveTableCells.h"
#include "uilib/htmlexport/CurveTables.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The two head rows must describe as many columns as the body rows fill. With n categories that is
// 20 + 6n: 15 before the speed groups, 6n in them and 5 after. For n = 3 this makes 38, of which
// 28 have a cell in the second row (6 + 18 + 4); the other ten span both rows.
void WriteModelHeader(VCurvePage& page)
{
    VTextFileWriter& out = page.out;
    const std::size_t n = page.categories.size();
    out << L"<thead><tr>" << L"<th rowspan=2>No.<br>(ориент)</th>"
        << L"<th colspan=2>границы план</th><th colspan=2>границы ур</th>"
        << L"<th colspan=4 rowspan=2>ограничивающие метки</th>"
        << L"<th rowspan=2>угол</th><th rowspan=2>радиус</th><th colspan=2>возв</th>"
        << L"<th rowspan=2>отвод план</th><th rowspan=2>отвод ур</th>";
    // Each text starts by closing the tag that the loop leaves open after the column span. The
    // order of the six groups has to match the six category loops of WriteModelCells, since
    // nothing else ties a heading to its cells.
    for (const wchar_t* group : {L">a<sub>нп</sub></th>", L">psi макс</th>", L">V<sub>расч</sub></th>",
                                 L">V<sub>кр</sub></th>", L">V<sub>из</sub></th>", L">V<sub>пр</sub></th>"})
        out << L"<th colspan=" << n << group;
    out << L"<th colspan=2>откл план</th><th colspan=2>откл ур</th><th rowspan=2>статус</th></tr>";
    out << L"<tr><th>начало</th><th>конец</th><th>начало</th><th>конец</th><th>пасп</th><th>факт</th>";
    // Six is the number of group headings above; adding a group means changing both places and
    // WriteModelCells.
    for (int group = 0; group < 6; ++group)
        for (VSpeedCategory category : page.categories)
            out << L"<th>" << SpeedCategoryText(category) << L"</th>";
    out << L"<th>сред</th><th>макс</th><th>сред</th><th>макс</th></tr></thead>" << L'\n';
}

// Only the speeds are kept, in the order of the areas. The cell is opened and closed even when
// there are no areas, so the column count of the row holds.
void SpeedListCell(VTextFileWriter& out, const VCurveSpeedAreas& areas)
{
    std::vector<VSpeed> speeds;
    for (const VCurveSpeedArea& area : areas)
        speeds.push_back(area.speed);
    out << HtmlTdOpen(L"");
    WriteSpeedList(out, speeds) << HtmlTdClose();
}

// The columns of the model for the element and the ramp that its row describes.
void WriteModelCells(VCurvePage& page, const VCurve& curve, std::int64_t element, std::size_t transition)
{
    VDataSet& data = page.data;
    VTextFileWriter& out = page.out;
    WriteCell(SetDecimals(out, 0), curve.GetMeanRadius(data, element));
    WriteCell(SetDecimals(out, 0), curve.GetMeanLevel(data, element));
    WriteCell(SetDecimals(out, 0), curve.GetMeanMeasuredLevel(data, element));
    WriteCell(SetDecimals(out, 2), curve.GetCurvRampSlope(data, transition));
    WriteCell(SetDecimals(out, 2), curve.GetLevelRampSlope(data, transition));
    // The mean is asked for only where the category has a speed area on this element; otherwise a
    // dash holds the column. The maximum below follows the same rule.
    for (VSpeedCategory category : page.categories)
        if (curve.HasSpeedArea(data, category, element))
            WriteCell(SetDecimals(out, 2), curve.GetMeanAnp(data, category, element));
        else
            out << L"<td>-</td>";
    for (VSpeedCategory category : page.categories)
        if (curve.HasSpeedArea(data, category, element))
            WriteCell(SetDecimals(out, 2), curve.GetMaxPsi(data, nullptr, category, element));
        else
            out << L"<td>-</td>";
    // The four speed lists need no such test, because SpeedListCell writes its cell whatever the
    // list holds.
    for (VSpeedCategory category : page.categories)
        SpeedListCell(out, curve.GetSpeedAreas(data, category, element));
    for (VSpeedCategory category : page.categories)
        SpeedListCell(out, curve.GetSpeedAreasAnp(data, category, element));
    for (VSpeedCategory category : page.categories)
        SpeedListCell(out, curve.GetSpeedAreasPsi(data, category, element));
    for (VSpeedCategory category : page.categories)
        SpeedListCell(out, curve.GetSpeedAreasRamp(data, category, 0, element));
    WriteCell(SetDecimals(out, 2), curve.GetMeanPlanOffset(data, element));
    WriteCell(SetDecimals(out, 2), curve.GetMaxPlanOffset(data, element));
    WriteCell(SetDecimals(out, 2), curve.GetMeanLevelDeviation(data, element));
    WriteCell(SetDecimals(out, 2), curve.GetMaxLevelDeviation(data, element));
}

// Element -1 with transition 0 describes the curve as a whole; part p then takes element p and
// transition p + 1. A curve with two circular parts gives the pairs (-1, 0), (0, 1) and (1, 2).
void WriteModelRows(VCurvePage& page, const VCurveEntry& entry)
{
    const VCurve& curve = entry.curve;
    VTextFileWriter& out = page.out;
    // Two spans are in play: the number cell uses rowSpan, while the status cell at the end of
    // this row uses blockSpan and so also serves the part rows, which write no status cell
    // themselves.
    out << L"<tr><th rowspan=" << entry.rowSpan << L">" << entry.number << L"<br>(" << SideText(curve.GetSide())
        << L")</th>";
    WriteCurveLeadCells(page, curve, -1, entry.rowSpan);
    WriteModelCells(page, curve, -1, 0);
    // The comment is the operator's text from the ride file.
    out << L"<td rowspan=" << entry.blockSpan << L">" << curve.GetStatusText();
    if (!curve.GetComment().empty())
        out << L" [" << HtmlEscape(curve.GetComment()) << L"]";
    out << L"</td></tr>" << L'\n';
    for (std::size_t part = 0; part < entry.radiusCount; ++part)
    {
        const std::int64_t element = static_cast<std::int64_t>(part);
        out << HtmlTrOpen();
        WritePartHeaderCell(page, element, entry.rowSpan);
        WriteCurveLeadCells(page, curve, element, entry.rowSpan);
        WriteModelCells(page, curve, element, part + 1);
        out << HtmlTrClose() << L'\n';
    }
}
} // namespace

// The head and row writers belong together: a column added to one has to be added to the other.
const VCurveTable MODEL_CURVE_TABLE{WriteModelHeader, WriteModelRows};
