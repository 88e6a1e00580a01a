// The FPO areas of a curve: its speed areas cut at kilometre starts, with the admissible speeds of the curve's
// leading category and the unbalanced acceleration, its rate of change and the cant ramp rate behind them.

#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveTables.h"
#include "uilib/htmlexport/CurveTableCells.h"
#include "uilib/htmlexport/CurveWearTables.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
void WriteSpeedCell(VTextFileWriter& out, std::int32_t speed)
{
    out << HtmlTdOpen(L"");
    WriteSpeed(out, VSpeed(speed)) << HtmlTdClose();
}

void WriteFpoHeader(VCurvePage& page)
{
    // The a of the group heading is the Latin letter, the а in the parentheses the Cyrillic one.
    page.out << L"<thead><tr>" << L"\n"
             << L"<th rowspan=2>No.</th>" << L"\n"
             << L"<th rowspan=2>начало</th><th rowspan=2>конец</th>" << L"\n"
             << L"<th rowspan=2 colspan=2>индексы</th>" << L"\n"
             << L"<th rowspan=2>тип скорости</th>" << L"\n"
             << L"<th rowspan=2>V<sub>прк</sub></th>" << L"\n"
             << L"<th rowspan=2>V<sub>кр</sub></th><th rowspan=2>V<sub>пр</sub></th>"
             << L"<th rowspan=2>V<sub>из</sub></th>" << L"\n"
             << L"<th colspan=5>a<sub>нп</sub></th><th colspan=3>psi</th><th colspan=2>отв возв</th></tr>" << L"\n"
             << L"<tr><th>сред (а<sub>нп</sub>)</th><th>порог</th><th>макс (а<sub>г</sub>)</th><th>порог</th>"
                L"<th>коорд</th>"
             << L"<th>макс</th><th>порог</th><th>коорд</th>" << L"\n"
             << L"<th>макс</th><th>коорд</th></tr></thead>" << L"\n";
}

void WriteFpoRows(VCurvePage& page, const VCurveEntry& entry)
{
    VTextFileWriter& out = page.out;
    const std::vector<VCurveSpeedAreaInfo> areas = entry.curve.GetSpeedAreaInfo(page.data);
    out << HtmlTrOpen() << HtmlThOpenSpan(0, areas.size(), L"") << entry.number << HtmlThClose();
    for (std::size_t i = 0; i < areas.size(); ++i)
    {
        const VCurveSpeedAreaInfo& area = areas[i];
        if (i > 0)
            out << HtmlTrOpen();
        WriteCell(out, area.startWay);
        WriteCell(out, area.endWay);
        WriteCell(out, area.firstFrame);
        WriteCell(out, area.lastFrame);
        out << MakeHtmlCell(L"center", SpeedCategoryText(area.category));
        WriteSpeedCell(out, area.vprk);
        WriteSpeedCell(out, area.vkr);
        WriteSpeedCell(out, area.vpr);
        WriteSpeedCell(out, area.viz);
        SetDecimals(out, 2);
        // The mean acceleration against the norm, the greatest one against the norm with its margin.
        WriteCell(out, area.maxMeanAnp);
        WriteCell(out, area.minAnpNorm);
        WriteCell(out, area.maxAnp);
        WriteCell(out, area.minAnpNormMargin);
        WriteCell(out, area.maxAnpWay);
        WriteCell(out, area.maxPsi);
        WriteCell(out, area.psiNorm);
        WriteCell(out, area.maxPsiWay);
        WriteCell(out, area.maxRamp);
        WriteCell(out, area.maxRampWay);
        out << HtmlTrClose() << L"\n";
    }
}
} // namespace

const VCurveTable FPO_TABLE{WriteFpoHeader, WriteFpoRows, nullptr};
