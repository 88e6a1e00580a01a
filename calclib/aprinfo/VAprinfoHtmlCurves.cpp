/*
 * Writes the three HTML tables of one curve set: the plan curves, the cant marks and the norms of
 * gauge and wear. WriteHtmlTables is the entry point; it calls a table writer for each choice
 * whose write flag is set, and that writer puts out its own heading with the anchor and then the
 * table. The output goes straight to the writer while the records are walked, so the order of
 * calls is the order on the page. Absolute coordinates become way coordinates through the VAprinfo
 * passed along, which is only read.
 */
#include "calclib/aprinfo/VAprinfoHtml.h"

#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/types/Directions.h"

#include <cmath>

using namespace aprinfo_html;

namespace
{

// Anchor and caption go into the markup unescaped, so they must be the program's own texts. The
// anchor name stands without quotes and therefore must not contain spaces.
void WriteCurveHeading(VTextFileWriter& writer, const std::wstring& anchor, const std::wstring& caption)
{
    writer << L"<h4>[<a name=" << anchor << L" href=\"#top\">&uArr;</a>] " << caption << L"</h4>";
    writer.WriteLineEnds(1);
}

// A plan curve with n circular parts has 2n + 2 marks: its start, the start and end of each circular part,
// its end; circular part k lies between the marks 2k + 1 and 2k + 2.
void WritePlanCurveRows(VTextFileWriter& writer, const VAprinfo& aprinfo, const VAprinfoPlanCurve& curve,
                        std::size_t index)
{
    const std::size_t count = curve.label.size();
    for (std::size_t j = 0; j < count; ++j)
    {
        const VAprinfoCrvLabel& mark = curve.label[j];
        // The index is the curve's position in the whole list, so the numbers have gaps where
        // absent curves were skipped.
        writer << L"<tr><!-- #" << index << L": " << Truncated(mark.coord) << L" -->";
        writer << L"<td class=left>";
        WriteWayCoord(writer, aprinfo, mark.coord);
        // From the second mark on, the distance from the previous mark is added: marks at 1000.0
        // and 1120.9 give 120 м.
        if (j > 0)
            writer << L" (" << Truncated(mark.coord - curve.label[j - 1].coord) << L" м)";
        writer << L"</td><td>" << mark.value << L"</td>";
        // The first and last marks belong to no circular part, so one blank cell fills the five
        // columns from radius to angle.
        if (j == 0 || j + 1 == count)
            writer << L"<td colspan=5>&nbsp;</td>";
        else if (j % 2 == 1)
        {
            // With two circular parts there are six marks, j = 0 to 5. Mark 1 gives k = 0 and mark
            // 3 gives k = 1; marks 2 and 4 write no cells here, because the cells begun one row
            // earlier span both rows. at() throws if the curve has fewer radius records than its
            // marks imply.
            const std::size_t k = (j - 1) / 2;
            const VAprinfoPlanRadius& part = curve.radius.at(k);
            writer << L"<td rowspan=2>" << part.radius << L"</td><td rowspan=2>" << part.width << L"</td><td rowspan=2>"
                   << part.wear << L"</td>";
            if (k == 0)
            {
                // Orientation and angle hold for the whole curve, so they are written once, at
                // mark 1, and span the rows of all circular parts: two parts give 4 rows, marks 1
                // to 4.
                const std::size_t span = 2 * curve.radius.size();
                writer << L"<td rowspan=" << span << L">" << SideShortText(curve.orientation) << L"</td>";
                writer << L"<td rowspan=" << span << L">" << curve.GetAngle() << L"</td>";
            }
        }
        writer << L"</tr>";
        writer.WriteLineEnds(1);
    }
}

void WritePlanTable(VTextFileWriter& writer, const VAprinfoCurveSet& set, const std::wstring& anchor,
                    VCurveSetKind kind, const VAprinfo& aprinfo)
{
    WriteCurveHeading(writer, anchor,
                      std::wstring(L"Априорные кривые  - ") + (kind == VCurveSetKind::Passport ? L"паспорт" : L"факт"));
    writer << L"<table><thead><tr><th>К-та</th><th>Величина</th><th>Радиус</th><th>Норма ШК</th>";
    writer << L"<th>Норма износа</th><th>Ориентация</th><th>Угол</th></tr>";
    writer.WriteLineEnds(1);
    const auto& curves = set.curvePlanList.GetRecords();
    for (std::size_t i = 0; i < curves.size(); ++i)
    {
        if (curves[i].isThere == 0)
            continue;
        // Every curve gets a table body of its own, which keeps its spanning cells inside its own
        // rows.
        writer << L"<tbody>";
        writer.WriteLineEnds(1);
        WritePlanCurveRows(writer, aprinfo, curves[i], i);
        writer << L"</tbody>";
        writer.WriteLineEnds(1);
    }
    writer << L"</table>";
    writer.WriteLineEnds(2);
}

void WriteLevelTable(VTextFileWriter& writer, const VAprinfoCurveSet& set, const std::wstring& anchor,
                     const wchar_t* curvesWord, const VAprinfo& aprinfo)
{
    WriteCurveHeading(writer, anchor, std::wstring(L"Возвышение с учетом ") + curvesWord);
    writer << L"<table><thead><tr><th>К-та</th><th>Величина</th></tr>";
    writer.WriteLineEnds(1);
    // A mark that ends one curve and begins the next is shown once.
    double lastCoord = 0;
    float lastValue = 0;
    for (const VAprinfoLevelCurve& curve : set.curveLevelList.GetRecords())
    {
        if (curve.label.empty())
            continue;
        writer << L"<tbody>";
        writer.WriteLineEnds(1);
        for (std::size_t j = 0; j < curve.label.size(); ++j)
        {
            const VAprinfoCrvLabel& mark = curve.label[j];
            // Both the coordinate and the value must be equal. If one curve ends at 5200 with 0
            // and the next begins at 5200 with 0, one row is written; if the next begins there
            // with 15, both rows stay, showing the step. Only a curve's first mark is compared, so
            // repeats inside a curve are kept.
            if (j == 0 && mark.coord == lastCoord && mark.value == lastValue)
                continue;
            writer << L"<tr><td class=left>";
            WriteWayCoord(writer, aprinfo, mark.coord);
            writer << L"<!-- " << mark.coord << L" --></td><td>" << mark.value << L"</td></tr>";
            writer.WriteLineEnds(1);
            lastCoord = mark.coord;
            lastValue = mark.value;
        }
        writer << L"</tbody>";
        writer.WriteLineEnds(1);
    }
    writer << L"</table>";
    writer.WriteLineEnds(2);
}

std::wstring ElementText(const VAprinfoWidthRecord& record)
{
    switch (record.zlType)
    {
    case 0:
        return L"не определено";
    case 1:
        return L"прямая";
    case 2:
        return L"внешняя переходная";
    case 3:
        // The sign of the radius carries the side and is not shown as a number: -600.5 gives
        // "круговая [R=600, левая]".
        return L"круговая [R=" + std::to_wstring(Truncated(std::fabs(record.Radius))) +
               (record.Radius < 0 ? L", левая]" : L", правая]");
    case 4:
        return L"внутренняя переходная";
    default:
        return {};
    }
}

void WriteNormTable(VTextFileWriter& writer, const VAprinfoCurveSet& set, const std::wstring& anchor,
                    const wchar_t* curvesWord, const VAprinfo& aprinfo)
{
    WriteCurveHeading(writer, anchor, std::wstring(L"Нормы ШК и износа с учетом ") + curvesWord);
    writer << L"<table><thead><tr><th>Начало</th><th>Конец</th><th>Статус эл. плана</th><th>ШК1/2</th>"
              L"<th>Износ1/2</th></tr></thead><tbody>";
    writer.WriteLineEnds(1);
    // Equal begin and end values are shown once, as in 1520; different ones as a pair, as in
    // 1520/1530.
    const auto pair = [&](float begin, float end)
    {
        writer << L"<td>" << begin;
        if (begin != end)
            writer << L"/" << end;
        writer << L"</td>";
    };
    for (const VAprinfoWidthRecord& record : set.widthList.GetRecords())
    {
        writer << L"<tr><td class=left>";
        WriteWayCoord(writer, aprinfo, record.base);
        writer << L"</td><td class=left>";
        WriteWayCoord(writer, aprinfo, record.end);
        // The asterisk marks an element of zero length, whose begin and end coordinates are equal.
        writer << L"</td><td class=left>" << ElementText(record) << (record.base == record.end ? L"*" : L"")
               << L"</td>";
        pair(record.width_begin, record.width_end);
        pair(record.wear_begin, record.wear_end);
        writer << L"</tr>";
    }
    writer << L"</tbody></table>";
    writer.WriteLineEnds(2);
}

} // namespace

void VAprinfoCurveSet::WriteHtmlTables(VTextFileWriter& writer, const VHtmlTableChoice& plan,
                                       const VHtmlTableChoice& level, const VHtmlTableChoice& norm, VCurveSetKind kind,
                                       const VAprinfo& aprinfo) const
{
    const wchar_t* curvesWord = kind == VCurveSetKind::Passport ? L"паспортных кривых" : L"фактических кривых";
    if (plan.write)
        WritePlanTable(writer, *this, plan.anchor, kind, aprinfo);
    if (level.write)
        WriteLevelTable(writer, *this, level.anchor, curvesWord, aprinfo);
    if (norm.write)
        WriteNormTable(writer, *this, norm.anchor, curvesWord, aprinfo);
}
