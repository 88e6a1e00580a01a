/*
 * Gathers the side wear measured along each switch of the passport and writes it as an HTML page
 * with charts or as a CSV table. Load takes the switches from the passport, moves them to the
 * operator's marks and then collects wear over the extent of each one. That order matters, because
 * the extent moves with the corrected coordinate and so decides which frames are read. Both
 * reports use the collected figures without changing them, and leave out a switch that has no
 * valid wear value.
 */
#include "calclib/dataset/VSwitchWear.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/texttable/VExportImportTextFile.h"
#include "baselib/types/Directions.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VOpMarkList.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

namespace
{
const wchar_t* const PAGE_TITLE = L"Боковой износ рамного рельса стрелочных переводов";

// The operator-mark flags of a switch point: left and right, and left and right of the rail profile meter.
constexpr std::size_t SWITCH_POINT_FLAGS[] = {7, 8, 11, 12};

bool IsSwitchPointMark(const VOpMark& mark)
{
    return std::any_of(std::begin(SWITCH_POINT_FLAGS), std::end(SWITCH_POINT_FLAGS),
                       [&mark](std::size_t flag) { return mark.flags[flag]; });
}

// Read from the detection options by name at each call, so CorrectSwitch uses the value in force
// when a mark is handled.
double MaxSwitchCorrectionDistance()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance())
        .GetVar(L"MAX_SWITCH_CORRECTION_DISTANCE")
        .GetValue<double>();
}

// A wide stream that writes numbers the same way whatever the global locale.
std::wostringstream ClassicStream()
{
    // The text goes into a script, where a decimal comma would change its meaning: the pair
    // [1.5,-2] would become [1,5,-2], three elements instead of two. Digit grouping would break
    // the numbers in the same way.
    std::wostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

std::wstring WayCoordText(const VAprinfo& aprinfo, double x)
{
    return KmPosText(aprinfo.GetWayCoord(x));
}
} // namespace

// The coordinate starts at the passport's own, so the extent is not shifted until SetCoord moves
// it.
VSwitchWear::VSwitchWear(const VAprinfoSwitchRecord& record) : record(record), coord(record.o) {}

// The passport extent moved by as much as the switch itself was moved. Taking the minimum here and
// the maximum in GetExtentEnd makes the result independent of which end has the smaller
// coordinate. With o = 1000, front = 990, rear = 1030 and a corrected coordinate of 1003, the
// shift is 3 and the extent runs from 993 to 1033.
double VSwitchWear::GetExtentStart() const
{
    const double shift = coord - record.o;
    return record.dir != 0 ? shift + std::min(record.front, record.rear) : shift + std::min(record.base, record.end);
}

double VSwitchWear::GetExtentEnd() const
{
    const double shift = coord - record.o;
    return record.dir != 0 ? shift + std::max(record.front, record.rear) : shift + std::max(record.base, record.end);
}

// Adds the frames from the extent's start up to, but not including, the one at its end: indices
// 100 and 103 give frames 100, 101 and 102. The figures are added to those already held; nothing
// is reset here.
void VSwitchWear::Accumulate(const VParameter& wear, const VAbsCoordData& coords)
{
    const std::uint64_t i = coords.FindIndex(GetExtentStart(), VClamp::Off);
    const std::uint64_t j = coords.FindIndex(GetExtentEnd(), VClamp::Off);
    // A wear series shorter than the coordinate (a damaged file) has no values for the frames past its end.
    const std::uint64_t frames = std::min(coords.GetCount(), wear.GetCount());
    // Both ends have to fall on frames that have a wear value. A switch only partly covered by the
    // ride gets no points at all, rather than figures for a part of it.
    if (i >= frames || j >= frames || i == j)
        return;
    for (std::uint64_t k = i; k < j; ++k)
    {
        // A corrupt frame still becomes a point, flagged 1, but stays out of the count, sum,
        // minimum and maximum. So points can be filled while count is unchanged, and the reports
        // go by the count.
        const bool corrupt = wear.IsCorrupt(k);
        const double value = wear.GetItem(k);
        VPoint point;
        point.InitFlagged(coords.GetItem(k), value, corrupt ? 1 : 0);
        points.push_back(point);
        if (corrupt)
            continue;
        ++count;
        sum += value;
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
}

// The index makes the id unique on the page, which matters because the script uses the id as a
// variable to reach its canvas. The drawing is a straight line with an arrow branching to the side
// given by the sign of side, turned by (dir + 1) * 90 degrees: 0 for -1 and 180 for 1.
std::wstring VSwitchWear::SchemeCanvasHtml(std::uint64_t index) const
{
    std::wostringstream out = ClassicStream();
    const std::wstring id = L"rail_switch" + std::to_wstring(index);
    out << L"<canvas id=" << id << L" width=100 height=100>\n"
        << L"<script>\n"
        << L"var context=" << id << L".getContext('2d');\n"
        << L"var side=" << record.side << L";\n"
        << L"var orientation=" << record.dir << L";\n"
        << L"var x0=" << id << L".width/2;\n"
        << L"var y0=" << id << L".height/2;\n"
        << L"var size_x=50;\n"
        << L"var size_y=30;\n"
        << L"context.translate(x0,y0);\n"
        << L"context.beginPath();\n"
        << L"context.rotate((orientation+1)*Math.PI/2);\n"
        << L"context.moveTo(-size_x, 0);\n"
        << L"context.lineTo(+size_x, 0);\n"
        << L"context.moveTo(0, 0);\n"
        << L"context.lineTo(size_y, side*size_y);\n"
        << L"context.moveTo(size_y, side*size_y);\n"
        << L"context.lineTo(size_y, side*(size_y-10));\n"
        << L"context.moveTo(size_y, side*size_y);\n"
        << L"context.lineTo(size_y-10, side*size_y);\n"
        << L"context.stroke();\n"
        << L"</script>\n"
        << L"</canvas>\n";
    return out.str();
}

// Draws wear upwards from an origin at (20, 90), with 10 pixels to a unit of coordinate and 5 to a
// unit of wear. Canvas y grows downwards, hence the negated values: a point 2.5 past the first
// with wear 4 lands at x = 20 + 25 = 45 and y = 90 - 20 = 70.
std::wstring VSwitchWear::WearChartCanvasHtml(std::uint64_t index) const
{
    if (points.empty())
        return L"";
    std::wostringstream out = ClassicStream();
    const std::wstring id = L"wear" + std::to_wstring(index);
    out << L"<canvas id=" << id << L" width=500 height=100>\n" << L"<script>\n" << L"var wear=[\n";
    // Distances from the first point start the curve at the axis and stay short; the stream's
    // default six significant digits would round off a large absolute coordinate.
    const double first = points.front().coord;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        out << L"[" << points[k].coord - first << L"," << -points[k].value << L"]";
        if (k + 1 < points.size())
            out << L", ";
        out << L"\n";
    }
    out << L"];\n"
        << L"var context=" << id << L".getContext('2d');\n"
        << L"var scale_x=10;\n"
        << L"var scale_y=5;\n"
        << L"context.translate(20,90);\n";
    // The axis ticks, one every 5 units of wear. They use the same scale_y as the curve, so
    // changing it moves both together.
    for (const wchar_t* line : {L"for (w=-5;w<=15;w+=5) ", L"{ ", L"var x=0; ", L"var y=-w*scale_y; ",
                                L"context.beginPath(); ", L"context.moveTo(x,y); ", L"context.lineTo(x-5,y); ",
                                L"context.stroke(); ", L"context.strokeText(w, x-20, y); ", L"} "})
        out << line << L"\n";
    out << L"context.beginPath();\n"
        << L"context.moveTo(scale_x*wear[0][0],scale_y*wear[0][1]);\n"
        << L"for (i=1;i<" << points.size() << L";i+=1)\n"
        << L"{\n"
        << L"context.lineTo(scale_x*wear[i][0],scale_y*wear[i][1]);\n"
        << L"}\n"
        << L"context.stroke();\n"
        << L"</script>\n"
        << L"</canvas>\n";
    return out.str();
}

// Takes over the passport's switches only; marks and wear come in through Load.
VSwitchWearList::VSwitchWearList(const VAprinfo& aprinfo, const std::wstring& carText)
{
    Fill(aprinfo, carText);
}

// Appends one entry for each passport switch, in the order GetAllSwitches gives them, each still
// at its passport coordinate.
void VSwitchWearList::Fill(const VAprinfo& aprinfo, const std::wstring& car)
{
    rideDate = aprinfo.dateRide;
    directionText = aprinfo.GetDirectionText();
    carText = car;
    for (const VAprinfoSwitchRecord& record : aprinfo.GetAllSwitches())
        switches.emplace_back(record);
}

// Marks are applied in list order, each against the coordinates left by the marks before it, so a
// later mark can move the same switch again. A mark whose frame lies past the coordinates is
// skipped.
void VSwitchWearList::CorrectByMarks(const VOpMarkList& marks, const VAbsCoordData& coords)
{
    for (std::uint64_t m = 0; m < marks.GetCount(); ++m)
    {
        const VOpMark& mark = marks.GetItem(m);
        if (IsSwitchPointMark(mark) && mark.index < coords.GetCount())
            CorrectSwitch(coords.GetItem(mark.index));
    }
}

// Moves the single switch nearest to x, and of two equally near the earlier one. With switches at
// 1000 and 1050 and a limit of 10, a mark at 1006 moves the first to 1006.
void VSwitchWearList::CorrectSwitch(double x)
{
    if (switches.empty())
        return;
    const double limit = MaxSwitchCorrectionDistance();
    VSwitchWear* nearest = &switches.front();
    for (VSwitchWear& item : switches)
    {
        if (std::fabs(item.GetCoord() - x) < std::fabs(nearest->GetCoord() - x))
            nearest = &item;
    }
    // The limit itself is excluded: a mark exactly that far away moves nothing.
    if (std::fabs(nearest->GetCoord() - x) < limit)
        nearest->SetCoord(x);
}

bool VSwitchWearList::Load(const VAprinfo& aprinfo, const std::wstring& car, const VOpMarkList& marks,
                           const VAbsCoordData& coords, const VParameter& leftWear, const VParameter& rightWear)
{
    Fill(aprinfo, car);
    CorrectByMarks(marks, coords);
    for (VSwitchWear& item : switches)
    {
        // The side picks the rail whose wear is read, -1 the left and 1 the right. A switch with
        // another side collects nothing here.
        if (item.GetSide() == -1)
            item.Accumulate(leftWear, coords);
        else if (item.GetSide() == 1)
            item.Accumulate(rightWear, coords);
    }
    return true;
}

bool VSwitchWearList::SwitchWearReportHtml(const std::wstring& path, const VAprinfo& aprinfo,
                                           const std::wstring& heading, std::wstring* refusal) const
{
    VTextFileWriter writer(VWriterLocale::Classic);
    writer << HtmlPageHeader(PAGE_TITLE, L"", VHtmlCharset::Utf8);
    writer << L"<h3>" << HtmlEscape(heading) << L"<br>" << PAGE_TITLE << L"</h3>" << L"\n";
    // Rounds the wear figures to whole millimetres, so an average of 3.6 is shown as 4. The
    // canvases are built in streams of their own and keep their decimals.
    writer << std::fixed << std::setprecision(0);
    for (std::size_t i = 0; i < switches.size(); ++i)
    {
        const VSwitchWear& item = switches[i];
        // This also keeps the average below from dividing by zero. The index i still counts
        // skipped switches, so canvas ids may have gaps but do not repeat.
        if (item.GetCount() <= 0)
            continue;
        const VAprinfoSwitchRecord& record = item.GetRecord();
        writer << L"<table>\n";
        writer << L"<tr><td class=left><b>Дата:</b> " << rideDate.FormatDot(VTimeKind::Seconds) << L"</td>"
               << L"<td class=left><b>ПС:</b> " << HtmlEscape(carText) << L"</td></tr>\n";
        writer << L"<tr><td class=left><b>Направление:</b> " << HtmlEscape(directionText) << L"</td>"
               << L"<td class=left><b>Стрелка:</b> " << HtmlEscape(record.num) << L" " << SideShortText(record.side)
               << L" " << HtmlEscape(record.cross_mark) << L"</td></tr>\n";
        writer << L"<tr><td class=left><b>Начало:</b> " << WayCoordText(aprinfo, item.GetExtentStart()) << L"</td>"
               << L"<td class=left><b>Конец:</b> " << WayCoordText(aprinfo, item.GetExtentEnd()) << L"</td></tr>\n";
        writer << L"<tr><td class=left><b>График бокового износа рамного рельса</b></td>"
                  L"<td class=left><b>Схема стрелки</b></td></tr>\n";
        writer << L"<tr><td>\n"
               << item.WearChartCanvasHtml(i) << L"</td><td>\n"
               << item.SchemeCanvasHtml(i) << L"</td></tr><tr>\n";
        writer << L"<td class=left><b>Износ средний:</b> " << item.GetSum() / item.GetCount() << L" мм</td>\n";
        writer << L"<td class=left><b>Износ максимальный:</b> " << item.GetMax() << L" мм</td>\n";
        writer << L"</tr></table><br>\n";
    }
    writer << HtmlPageFooter();
    return writer.SaveToFile(path, VByteOrderMark::Written, refusal);
}

bool VSwitchWearList::SwitchWearTableCsv(const std::wstring& path, const VAprinfo& aprinfo,
                                         const std::wstring& /*text*/, std::wstring* refusal) const
{
    const std::wstring separator = GetListSeparator();
    // The classic locale writes a decimal point, so a comma used as the list separator cannot
    // split a number. No precision is set here, so the average is not rounded to whole millimetres
    // as in the HTML report.
    VTextFileWriter writer(VWriterLocale::Classic);
    writer << L"Номер" << separator << L"Ориентация" << separator << L"Марка крестовины" << separator << L"Начало"
           << separator << L"Конец" << separator << L"Средний износ" << separator << L"Максимальный износ" << L"\n";
    for (const VSwitchWear& item : switches)
    {
        if (item.GetCount() <= 0)
            continue;
        const VAprinfoSwitchRecord& record = item.GetRecord();
        // The passport's texts may hold the separator, a quote or a line break.
        writer << CsvField(record.num, separator) << separator << SideShortText(record.side) << separator
               << CsvField(record.cross_mark, separator) << separator << WayCoordText(aprinfo, item.GetExtentStart())
               << separator
               << WayCoordText(aprinfo, item.GetExtentEnd()) << separator << item.GetSum() / item.GetCount()
               << separator << item.GetMax() << L"\n";
    }
    return writer.SaveToFile(path, VByteOrderMark::Written, refusal);
}
