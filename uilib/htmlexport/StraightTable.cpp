// The straights of the ride's plan, rebuilt from the model curves: a row per straight that is not empty, in groups
// of one straight and the pieces that follow it (sub-index above 0); the first row of a group carries the
// greatest deviation of the plan over the whole group.

#include <algorithm>
#include <iomanip>
#include <span>
#include <string>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/tagtree/HtmlPage.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/VParameter.h"
#include "calclib/situation/VLineMarkList.h"
#include "uilib/htmlexport/CurveTableCells.h"
#include "uilib/htmlexport/CurveTables.h"

namespace
{
// Turns the GPS angles from radians into degrees: 1 radian is written as 57.295780.
constexpr double PI = 3.141592653589793;

// Decides both which straights get a row and how many rows a group's spanning cell covers, so the
// two uses must keep the same test.
bool IsEmpty(const VLine& line)
{
    return line.startIndex == line.endIndex;
}

// The way coordinate and the GPS position of a frame; a value the ride does not hold is 0.
void WritePointCells(VCurvePage& page, std::uint64_t frame)
{
    // Four cells in all, as many as the "начало" and "конец" headings span: coordinate, latitude,
    // longitude and height.
    page.out << HtmlTdOpen(L"");
    page.out << WayAt(page.data, page.data.GetAbsCoord().GetItem(frame));
    page.out << HtmlTdClose();
    const VGpsRecord gps = page.data.GetGpsFlags(frame);
    WriteCell(SetDecimals(page.out, 6), gps.latitude * 180 / PI);
    WriteCell(SetDecimals(page.out, 6), gps.longitude * 180 / PI);
    WriteCell(SetDecimals(page.out, 2), gps.altitude);
}

// Greatest absolute plan offset between two frames, with both ends held inside the stored values.
// With 100 values, frames 90 to 120 are searched as 90 to 99, and 130 to 150 as the last value
// alone.
double MaxOffset(VDataSet& data, std::uint64_t from, std::uint64_t to)
{
    const VParameter& offset = data.GetParameter(PRM_MODEL_PLAN_OFFSET);
    // Must come before the subtraction below: the count is unsigned, and 0 - 1 would wrap to a
    // huge index.
    if (offset.GetCount() == 0)
        return 0;
    const std::uint64_t last = offset.GetCount() - 1;
    return offset.GetMaxAbs(std::min(from, last), std::min(to, last));
}

// Copies the plan into one contiguous vector, because the direction and angle calculations of
// VLineList are given a span of points.
std::vector<VPlanePoint> PlanPoints(VDataSet& data)
{
    VPlan& plan = data.GetPlan();
    std::vector<VPlanePoint> points;
    points.reserve(plan.GetCount());
    for (std::uint64_t i = 0; i < plan.GetCount(); ++i)
        points.push_back(plan.GetItem(i));
    return points;
}
} // namespace

// Rebuilds the plan elements, then checks what WriteStraightTable reads. The empty text means
// ready, any other text is the reason for refusal; line marks that are not loaded only cause a
// warning in the log.
std::wstring PrepareStraights(VDataSet& data)
{
    data.RebuildPlanElemList(1);
    if (!data.GetLineList().loaded)
        return L"Не загружены прямые";
    if (!data.GetLineMarkList().loaded)
        VLogStream(LogLevelWarn) << L"Не загружена разметка прямых";
    if (!data.GetPlan().loaded)
        return L"Не загружен план";
    if (!data.GetParameter(PRM_MODEL_PLAN_OFFSET).loaded)
        return L"Не загружены отклонения от плана";
    return L"";
}

// Writes the head and the bodies, but not the table tag around them. Expects the lines, plan and
// offsets that PrepareStraights checks.
void WriteStraightTable(VCurvePage& page)
{
    VTextFileWriter& out = page.out;
    out << L"<thead><tr>" << L"<th rowspan=2>No.</th>" << L"<th rowspan=2>subIdx</th>" << L"<th colspan=4>начало</th>"
        << L"<th colspan=4>конец</th>" << L"<th rowspan=2>длина</th>" << L"<th rowspan=2>уклон</th>"
        << L"<th rowspan=2>угол перелома</th>" << L"<th colspan=2>макс. откл</th>"
        << L"</tr><tr><th>коорд</th><th>широта</th><th>долгота</th><th>возв</th>"
        << L"<th>коорд</th><th>широта</th><th>долгота</th><th>возв</th>" << L"<th>тек</th><th>сум</th>"
        << L"</tr></thead>" << L"<tbody>";
    const VLineList& lines = page.data.GetLineList();
    const std::vector<VPlanePoint> points = PlanPoints(page.data);
    // The span only refers to the vector above, which therefore has to live until the loop ends.
    const std::span<const VPlanePoint> plan(points);
    const VAbsCoordData& coord = page.data.GetAbsCoord();
    const std::uint64_t count = lines.GetCount();
    // Counts written rows, so the numbers run on without gaps where empty straights are passed
    // over.
    std::uint64_t number = 0;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const VLine& line = lines.GetItem(i);
        if (IsEmpty(line))
            continue;
        const std::int32_t sub = line.subIndex;
        // The end of the list counts as sub-index 0, so the last straight closes its group like
        // any other.
        const std::int32_t nextSub = i + 1 < count ? lines.GetItem(i + 1).subIndex : 0;
        // Becomes the index just past the group. For sub-indices 0, 1, 2, 0 and i = 0 it stops at
        // 3, so the group is 0 to 2. It is at least i + 1, which keeps groupEnd - 1 valid below.
        std::uint64_t groupEnd = i + 1;
        while (groupEnd < count && lines.GetItem(groupEnd).subIndex != 0)
            ++groupEnd;
        ++number;
        out << L"<!-- cur subIndex is " << sub << L"; next is " << nextSub << L" -->" << L'\n';
        out << HtmlTrOpen() << L"<th>" << number << L"</th>";
        out << HtmlTdOpen(L"") << sub << HtmlTdClose();
        WritePointCells(page, line.startIndex);
        WritePointCells(page, line.endIndex);
        WriteCell(SetDecimals(out, 0), coord.GetItem(line.endIndex) - coord.GetItem(line.startIndex));
        WriteCell(SetDecimals(out, 6), VLineList::GetDirection(line, plan));
        // The angle is taken against the preceding entry of the list. The first straight of a
        // group gets an empty cell instead, which keeps the columns aligned.
        if (i > 0 && sub != 0)
            WriteCell(SetDecimals(out, 6), lines.GetAngleBetween(plan, i - 1, i));
        else
            out << HtmlEmptyCells(1);
        WriteCell(SetDecimals(out, 2), MaxOffset(page.data, line.startIndex, line.endIndex));
        if (sub == 0)
        {
            // The cell spans the rows the group has: its empty straights have none.
            const std::uint64_t rows = static_cast<std::uint64_t>(
                std::count_if(lines.GetRecords().begin() + static_cast<std::ptrdiff_t>(i),
                              lines.GetRecords().begin() + static_cast<std::ptrdiff_t>(groupEnd),
                              [](const VLine& piece) { return !IsEmpty(piece); }));
            SetDecimals(out, 2) << HtmlTdOpenSpan(0, rows, L"")
                                << MaxOffset(page.data, line.startIndex, lines.GetItem(groupEnd - 1).endIndex)
                                << HtmlTdClose();
        }
        out << HtmlTrClose();
        // Starts a new body when the sub-index does not rise. With 0, 1, 2, 0 that happens after
        // the third row, so the spanning cell stays within one body. HTML lets the closing tag of
        // the previous body be left out here.
        if (sub >= nextSub)
            out << L"<tbody>";
        out << L'\n';
    }
    out << L"</tbody>" << L'\n' << L'\n';
}
