// The junctions of neighbouring curves of the marking: for each pair of curves that follow each other in the list
// and admit a junction speed, the facing end of each (the last circular part and ramp of the previous curve, the
// first of the next), the straight insertion between them and the speed it admits.

#include <iomanip>
#include <string>

#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/Directions.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "uilib/htmlexport/CurveTableCells.h"
#include "uilib/htmlexport/CurveTables.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
void CoordCell(VCurvePage& page, double absCoord)
{
    page.out << HtmlTdOpen(L"left");
    page.out << WayAt(page.data, absCoord);
    page.out << HtmlTdClose();
}

// The six cells of one curve: its bounds, its side, and the circular part and the ramp that face the other curve.
void WriteCurveEnd(VCurvePage& page, const VCurve& curve, std::int64_t part, std::size_t markBeforeRamp,
                   std::size_t transition)
{
    CoordCell(page, curve.GetMarkAbsCoord(page.data, 0, 0, -1));
    CoordCell(page, curve.GetMarkAbsCoord(page.data, 0, 3, -1));
    page.out << HtmlTdOpen(L"") << SideText(curve.GetSide()) << HtmlTdClose();
    WriteCell(SetDecimals(page.out, 0), curve.GetMeanRadius(page.data, part));
    WriteCell(SetDecimals(page.out, 0), curve.GetMarkSpan(page.data, markBeforeRamp));
    WriteCell(SetDecimals(page.out, 2), curve.GetLevelRampSlope(page.data, transition));
}

void WriteJunctionRow(VCurvePage& page, const VCurve& previous, const VCurve& next, int speed)
{
    const std::size_t parts = previous.GetRadiusCount();
    page.out << HtmlTrOpen();
    WriteCurveEnd(page, previous, static_cast<std::int64_t>(parts) - 1, previous.GetPlanMarks().size() - 2, parts);
    WriteCurveEnd(page, next, 0, 0, 0);
    WriteCell(SetDecimals(page.out, 1),
              next.GetMarkCoord(page.data, 0) - previous.GetMarkCoord(page.data, previous.GetPlanMarks().size() - 1));
    page.out << HtmlTdOpen(L"");
    WriteSpeed(page.out, speed) << HtmlTdClose();
    page.out << HtmlTrClose() << L'\n' << L'\n';
}
} // namespace

void WriteCurveJunctionTable(VCurvePage& page)
{
    VTextFileWriter& out = page.out;
    out << L"<thead><tr><th colspan=6>Предыдущая кривая</th><th colspan=6>Следущая кривая</th>" << L'\n'
        << L"<th rowspan=2>Расстояние, м</th><th rowspan=2>Скорость<br>сопряжения</th></tr>" << L'\n'
        << L"<tr><th>начало</th><th>конец</th><th>ориентация</th><th>радиус</th><th>длина<br>переходной</th>"
        << L"<th>ср отв возв</th>" << L'\n'
        << L"<th>начало</th><th>конец</th><th>ориентация</th><th>радиус</th><th>длина<br>переходной</th>"
        << L"<th>ср отв возв</th></tr>" << L'\n' << L"<tbody>" << L'\n' << L'\n';
    for (std::size_t i = 1; i < page.curves.GetCount(); ++i)
    {
        const VCurve& previous = page.curves.GetItem(i - 1);
        const VCurve& next = page.curves.GetItem(i);
        const int speed = VCurve::GetInsertionSpeed(page.data, previous, next);
        if (speed != -1)
            WriteJunctionRow(page, previous, next, speed);
    }
    out << L"</tbody>";
}
