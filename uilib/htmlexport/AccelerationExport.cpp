/*
 * Builds three HTML statements of accelerations from a ride file. Each export function opens the
 * ride in a VHtmlExport page, loads the channels and the passport, writes the head, the table and
 * the foot through the page's writer, and returns the page's result, which also carries the
 * message of a step that failed. The passport has to be loaded before rows are written, because
 * coordinates become kilometre positions through it. The page's data set is shared by all helpers,
 * so they take channels from it instead of loading them again.
 */
#include "uilib/htmlexport/AccelerationExport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/profile/VJaggyProfile.h"
#include "calclib/signal/VBodyAcceleration.h"
#include "calclib/signal/VOverstepList.h"
#include "uilib/htmlexport/AprinfoFromDatabase.h"
#include "uilib/htmlexport/AxleBoxPeak.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// The way position of an absolute coordinate by the passport's kilometres.
std::wstring WayPositionText(VDataSet& data, double coord)
{
    // Needs the passport in the data set, so callers load it before they write their first row.
    return KmPosText(data.GetAprinfo().GetWayCoord(coord));
}

// One row per area, placed at the coordinate of its largest value, not at its start; the speed in
// the row belongs to that same point.
void WriteBodyAccelerationRows(VHtmlExport& page, const VUskorList& areas)
{
    VTextFileWriter& out = page.GetPage();
    VDataSet& data = page.GetData();
    // The total is set before the first row, because StepRow below advances the progress by one
    // row at a time.
    page.SetRowCount(static_cast<unsigned>(areas.GetCount()));
    for (std::size_t i = 0; i < areas.GetCount(); ++i)
    {
        const VUskor& area = areas.GetItem(i);
        out << HtmlTrOpen() << HtmlTd(WayPositionText(data, area.max_coord));
        out.WriteLineEnds(1);
        out << HtmlTdNumber(L"", area.event_length, 2) << HtmlTdNumber(L"", area.max_value, 2)
            << HtmlTdNumber(L"", area.threshold, 2) << HtmlTdInteger(L"", area.speed_at_max)
            << HtmlTd(area.is_horizontal ? L"гор" : L"верт") << HtmlTrClose();
        out.WriteLineEnds(1);
        page.StepRow();
    }
}

// The rows of one kind of acceleration overstep: the largest irregularity of the kind between the overstep's
// ends and the greatest permitted speed at its coordinate.
void WriteIrregularityAccelerationRows(VHtmlExport& page, const std::vector<VBasicOverstepPtr>& oversteps,
                                       std::int32_t irregularity, bool vertical)
{
    // The vertical flag changes only the line breaks in the page source and the type in the last
    // cell. The cells and their order are the same for both kinds, so one table head serves them.
    VTextFileWriter& out = page.GetPage();
    VDataSet& data = page.GetData();
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VParameter& jaggy = data.GetParameter(irregularity);
    for (const VBasicOverstepPtr& overstep : oversteps)
    {
        // An overstep gives its ends as coordinates, while the irregularity channel is read by
        // point index, so both ends are looked up in the coordinate channel first.
        const std::uint64_t from = coords.FindIndex(overstep->GetStart(), VClamp::On);
        const std::uint64_t to = coords.FindIndex(overstep->GetEnd(), VClamp::On);
        // The speed limit is taken at the overstep's own coordinate, not as an extreme over its
        // length.
        const VSpeed speed = data.GetAprinfo().GetSpeeds(overstep->GetCoord()).GetMaxSpeed();
        out << HtmlTrOpen() << HtmlTd(WayPositionText(data, overstep->GetCoord()));
        out.WriteLineEnds(1);
        out << HtmlTdNumber(L"", overstep->GetLength(), 2);
        out.WriteLineEnds(vertical ? 1 : 0);
        out << HtmlTdNumber(L"", overstep->GetValue(), 2);
        out.WriteLineEnds(vertical ? 1 : 0);
        out << HtmlTd(HtmlEscape(overstep->GetDegreeText()));
        out.WriteLineEnds(1);
        // The sign is dropped: between points of -12.4 and 9.8 the largest magnitude is 12.4,
        // printed as 12 without decimals.
        out << HtmlTdNumber(L"", jaggy.GetMaxAbs(from, to), 0);
        out << HtmlTdInteger(L"", speed.GetValue());
        out.WriteLineEnds(1);
        out << HtmlTd(vertical ? L"верт." : L"гор.") << HtmlTrClose();
        out.WriteLineEnds(vertical ? 2 : 1);
        page.StepRow();
    }
}

// The correlation coefficient of an acceleration with its irregularity, both loaded by now (the oversteps are
// found from the accelerations, the accelerations from the irregularities). A series without any variation (a
// straight track, a channel of zeros) has no coefficient: 0, as for series that cannot be compared, not "nan".
double Correlation(VDataSet& data, std::int32_t acceleration, std::int32_t irregularity)
{
    const double coefficient = data.GetParameterCorrelation(acceleration, irregularity);
    return std::isfinite(coefficient) ? coefficient : 0.0;
}

// Leaves the table row open after the speed cell, so the caller has to close it: the first table
// adds a step cell before that, the table of the largest adds nothing. The side texts may already
// hold strong tags and therefore go into the cells without escaping.
void WriteAxleBoxPeakRow(VTextFileWriter& out, VDataSet& data, const AxleBoxPeak& peak)
{
    out << HtmlTrOpen() << HtmlTd(WayPositionText(data, peak.coordinate)) << HtmlTd(peak.GetSideText(-1))
        << HtmlTd(peak.GetSideText(1)) << HtmlTdNumber(L"", peak.speed, 0);
}

// Covers the first three cells of WriteAxleBoxPeakRow. Each table adds the speed heading and any
// further ones itself, then closes the row and the head.
const wchar_t* const AxleBoxHeader =
    L"<table><thead><tr><th>Координата</th><th>Уск. лев. (g)</th><th>Уск. прав. (g)</th>";

// At most this many peaks in the table of the largest.
constexpr std::size_t LargestPeakCount = 100;
} // namespace

// The areas are found from the channels alone, so they are loaded before the passport; only the
// rows need the passport. Here a passport that can't be loaded ends the export, while the two
// other statements log the failure and go on.
std::wstring ExportBodyAccelerationsHtml(const VFileName& ride, const VFileName& report,
                                         const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт ускорений кузова", 1, L"Загрузка данных");
    if (!page.Open(ride))
        return page.GetResult();
    VDataSet& data = page.GetData();
    // All four channels are asked for before areas.Load, which takes its input from the data set.
    for (const std::int32_t code : {PRM_ABS_COORD, PRM_USK_VERT, PRM_USK_HOR, PRM_SPEED})
        data.Load(code);
    VUskorList areas;
    if (!areas.Load(data.GetAbsCoord(), data.GetParameter(PRM_USK_VERT), data.GetParameter(PRM_USK_HOR),
                    data.GetParameter(PRM_SPEED), page.GetProgress()))
    {
        // Fail stores the message that GetResult then hands to the caller.
        page.Fail(L"Не удалось загрузить ускорения кузова");
        return page.GetResult();
    }
    page.SetMessage(L"Формирование априорной информации");
    if (!page.LoadAprinfo(VAprinfoSource::MainWay, database))
        return page.GetResult();

    page.SetMessage(L"Экспорт данных");
    VTextFileWriter& out = page.GetPage();
    out << std::fixed;
    page.WriteHead(L"Ускорения кузова");
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::Paragraph);
    out << L"<table><thead><tr><th>координата</th><th>длина участка, м</th><th>величина</th><th>порог</th>";
    out.WriteLineEnds(1);
    out << L"<th>скорость факт</th><th>тип</th></tr></thead><tbody>";
    out.WriteLineEnds(2);
    WriteBodyAccelerationRows(page, areas);
    out << L"</tbody></table>";
    page.WriteFooter();
    page.Save(report);
    return page.GetResult();
}

// The table holds the horizontal oversteps first and the vertical ones after them, each kind in
// the order of its list, not merged by coordinate. The two correlations follow under the table.
std::wstring ExportIrregularityAccelerationsHtml(const VFileName& ride, const VFileName& report,
                                                 const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт ускорений вызванных неровностями", 1, L"Загрузка данных");
    if (!page.Open(ride))
        return page.GetResult();
    LoadAprinfoFromDatabaseOrLog(page, database);
    // The conditions are tried from left to right and the first failure skips the rest, so the
    // caller gets the message of that channel. Nothing has been written to the page at this point.
    if (!page.LoadRequired(PRM_ACCELERATION_HORIZONTAL_OVERSTEP, L"Не удалось загрузить горизонтальные ускорения") ||
        !page.LoadRequired(PRM_ACCELERATION_VERTICAL_OVERSTEP, L"Не удалось загрузить вертикальные ускорения") ||
        !page.LoadRequired(PRM_JAGGY_PLAN, L"Не удалось загрузить горизонтальные неровности") ||
        !page.LoadRequired(PRM_JAGGY_PROFILE, L"Не удалось загрузить вертикальные неровности"))
        return page.GetResult();
    VDataSet& data = page.GetData();
    const VOverstepList& horizontal = data.GetOversteps().Get(PRM_ACCELERATION_HORIZONTAL_OVERSTEP);
    // The horizontal oversteps come from a list object with indexed access, the vertical ones as a
    // ready vector. The pointers are gathered into a vector here so that one row writer can serve
    // both.
    std::vector<VBasicOverstepPtr> horizontalRows;
    for (std::size_t i = 0; i < horizontal.GetCount(); ++i)
        horizontalRows.push_back(horizontal.GetItem(i));
    const std::vector<VBasicOverstepPtr>& verticalRows =
        data.GetProfileOverstepList(PRM_ACCELERATION_VERTICAL_OVERSTEP).oversteps;

    page.SetMessage(L"Экспорт данных");
    VTextFileWriter& out = page.GetPage();
    out << std::fixed;
    page.WriteHead(L"Ускорения вызванные неровностями");
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::Paragraph);
    out << L"<table><thead><tr><th>координата</th><th>длина участка, м</th><th>величина, м/с<sup>2</sup></th>"
           L"<th>степень</th><th>макс. неровность, мм</th>";
    out.WriteLineEnds(1);
    out << L"<th>макс. скорость, км/ч</th><th>тип</th></tr></thead><tbody>";
    out.WriteLineEnds(2);
    // Both tables of rows step the same progress, so the total is their sum and is set once: 12
    // horizontal and 30 vertical oversteps give 42.
    page.SetRowCount(static_cast<unsigned>(horizontalRows.size() + verticalRows.size()));
    // Horizontal accelerations are paired with the plan irregularities and vertical ones with the
    // profile; the correlations below use the same pairs.
    WriteIrregularityAccelerationRows(page, horizontalRows, PRM_JAGGY_PLAN, false);
    WriteIrregularityAccelerationRows(page, verticalRows, PRM_JAGGY_PROFILE, true);
    out << L"</tbody></table>";
    out.WriteLineEnds(2);
    // Together with the fixed notation set above, this gives two decimals: a coefficient of 0.8731
    // is printed as 0.87.
    out << L"Корреляция ускорений и неровностей:<br/>" << std::setprecision(2) << L"Горизонтальные: "
        << Correlation(data, PRM_JAGGY_ACCELERATION_HORIZONTAL, PRM_JAGGY_PLAN) << L"<br/>" << L"Вертикальные: "
        << Correlation(data, PRM_JAGGY_ACCELERATION_VERTICAL, PRM_JAGGY_PROFILE) << L"<br/>";
    page.WriteFooter();
    page.Save(report);
    return page.GetResult();
}

// Writes the same peaks twice: in ride order with the step from the previous one, then the largest
// ones by the sum of both sides. The peaks are kept in one vector that is sorted in place between
// the tables.
std::wstring ExportAxleBoxAccelerationsHtml(const VFileName& ride, const VFileName& report,
                                            const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт приведенных ускорений на буксе", 1, L"Загрузка данных");
    if (!page.Open(ride))
        return page.GetResult();
    LoadAprinfoFromDatabaseOrLog(page, database);
    page.SetMessage(L"Загрузка параметров");
    // The passport step above doesn't stop the export, so the passport is demanded here along with
    // both side channels.
    if (!page.LoadRequired(PRM_APRINFO, L"") || !page.LoadRequired(PRM_USK_BUKS_SUM_LEFT, L"") ||
        !page.LoadRequired(PRM_USK_BUKS_SUM_RIGHT, L""))
        return page.GetResult();
    VDataSet& data = page.GetData();
    // The speed is the one optional channel: when it fails to load, a warning is logged and the
    // statement is still made.
    const bool withSpeed = data.Load(PRM_SPEED);
    if (!withSpeed)
        VProgramLog::Instance().Write(VLogRecord(data.GetLastError(), LogLevelWarn));

    const VAbsCoordData& coords = data.GetAbsCoord();
    const VParameter& left = data.GetParameter(PRM_USK_BUKS_SUM_LEFT);
    const VParameter& right = data.GetParameter(PRM_USK_BUKS_SUM_RIGHT);
    const VParameter& speed = data.GetParameter(PRM_SPEED);
    // Without the speed, or past its end in a damaged file, a peak's speed reads 0.
    const std::uint64_t count = std::min({coords.GetCount(), left.GetCount(), right.GetCount()});
    // The count is the shortest of the three channels, so an index given to the function below is
    // valid in each of them: with 1000, 1000 and 998 points, the last two are left out.
    std::vector<AxleBoxPeak> peaks =
        FindAxleBoxPeaks(count,
                         [&](std::uint64_t i)
                         {
                             // The flag is tested first, so the speed channel isn't touched when
                             // it failed to load. Its length is checked separately because it
                             // plays no part in the count.
                             const double v = withSpeed && i < speed.GetCount() ? speed.GetItem(i) : 0.0;
                             return AxleBoxPoint{coords.GetItem(i), left.GetItem(i), right.GetItem(i), v};
                         });

    page.SetMessage(L"Экспорт данных");
    VTextFileWriter& out = page.GetPage();
    out << std::fixed;
    page.WriteHead(L"Приведенные ускорения на буксе");
    page.WriteRideDate();
    // The bounds leave the paragraph open here; it is closed after the mean step.
    page.WriteRideBounds(VBoundsEnd::LineEnd);
    // The fixed notation with six decimals prints the threshold as 6.000000 and stays in force for
    // the mean step below.
    out << L"<strong>Порог отсечки:</strong> " << std::setprecision(6) << AxleBoxPeak::Threshold << L"<br>";
    out.WriteLineEnds(1);
    out << L"<strong>Количество записей:</strong> " << static_cast<std::uint64_t>(peaks.size()) << L"<br>";
    out.WriteLineEnds(1);
    // Taken while the peaks are still in ride order, as it depends on the differences between
    // neighbours.
    out << L"<strong>Средний шаг: </strong> " << MeanPeakStep(peaks) << L"</p>";
    out.WriteLineEnds(2);

    out << AxleBoxHeader << L"<th>Ск. вагона</th><th>Шаг, м</th></tr></thead><tbody>";
    out.WriteLineEnds(1);
    for (std::size_t i = 0; i < peaks.size(); ++i)
    {
        WriteAxleBoxPeakRow(out, data, peaks[i]);
        // The first row has no step (a peak at coordinate 0 is a real place, not "no previous peak").
        out << (i == 0 ? HtmlTd(L"-") : HtmlTdNumber(L"", peaks[i].coordinate - peaks[i - 1].coordinate, 0))
            << HtmlTrClose();
        out.WriteLineEnds(1);
    }
    out << L"</tbody></table>";
    out.WriteLineEnds(1);

    // Has to come after the mean step and the first table, which both need ride order. Ranking
    // goes by the sum of the sides: 8 and 7 (15) come before 12 and 2 (14). Peaks with equal sums
    // keep their ride order.
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const AxleBoxPeak& a, const AxleBoxPeak& b) { return a.left + a.right > b.left + b.right; });
    out << L"<h3>Максимальные значения</h3>";
    out.WriteLineEnds(1);
    out << AxleBoxHeader << L"<th>Ск. вагона</th></tr></thead><tbody>";
    out.WriteLineEnds(1);
    // With fewer peaks than the limit, the loop ends at the last one.
    for (std::size_t i = 0; i < std::min(peaks.size(), LargestPeakCount); ++i)
    {
        WriteAxleBoxPeakRow(out, data, peaks[i]);
        out << HtmlTrClose();
        out.WriteLineEnds(1);
    }
    return page.CloseTableAndSave(report);
}
