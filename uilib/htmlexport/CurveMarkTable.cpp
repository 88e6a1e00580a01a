// The plan and level marks of a curve side by side, each with its way position, its value and the GPS position
// of its frame.

#include <numbers>

#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurve.h"
#include "uilib/htmlexport/CurveTableCells.h"
#include "uilib/htmlexport/CurveWearTables.h"

namespace
{
double Degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// Way position, value (2 decimals), latitude and longitude in degrees (6 decimals) and altitude (2 decimals); a
// GPS value the ride does not hold is 0.
void WriteMark(VTextFileWriter& out, VDataSet& data, const VCurveMark& mark)
{
    const VGpsRecord gps = data.GetGpsFlags(mark.index);
    WriteCell(out, WayAt(data, data.GetAbsCoord().GetItem(mark.index)));
    SetDecimals(out, 2);
    WriteCell(out, mark.value);
    SetDecimals(out, 6);
    WriteCell(out, Degrees(gps.latitude));
    WriteCell(out, Degrees(gps.longitude));
    SetDecimals(out, 2);
    WriteCell(out, gps.altitude);
}

void WriteMarksHeader(VCurvePage& page)
{
    page.out << L"<thead><tr>" << L"\n"
             << L"<th rowspan=2>№ кривой</th>" << L"\n"
             << L"<th colspan=5>план</th>" << L"\n"
             << L"<th colspan=5>уровень</th></tr>" << L"\n"
             << L"<tr><th>путевая к-та</th><th>величина</th><th>широта</th><th>долгота</th><th>высота</th>" << L"\n"
             << L"<th>путевая к-та</th><th>величина</th><th>широта</th><th>долгота</th><th>высота</th></tr></thead>"
             << L"\n";
}

// The walk keeps only curves whose marks are consistent: as many level marks as plan marks.
void WriteMarksRows(VCurvePage& page, const VCurveEntry& entry)
{
    VTextFileWriter& out = page.out;
    const VCurveMarks& plan = entry.curve.GetPlanMarks();
    const VCurveMarks& level = entry.curve.GetLevelMarks();
    out << HtmlTrOpen() << HtmlThOpenSpan(0, plan.size(), L"") << entry.number << HtmlThClose();
    for (std::size_t k = 0; k < plan.size(); ++k)
    {
        if (k > 0)
            out << HtmlTrOpen();
        WriteMark(out, page.data, plan[k]);
        WriteMark(out, page.data, level.at(k));
        out << HtmlTrClose() << L"\n";
    }
}
} // namespace

const VCurveTable CURVE_MARKS_TABLE{WriteMarksHeader, WriteMarksRows, nullptr};
