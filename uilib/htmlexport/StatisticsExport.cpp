/*
 * Writes a ride's deviation statistics as one HTML table, by kilometre or by picket according to
 * the selector. The export function opens the ride through VHtmlExport and loads the coordinates,
 * the a priori information and the statistics, leaving with the page's error text at the first
 * step that fails. The head is then written once and WriteRow runs for each record that has
 * calculated points. Head and row writers share no column list: their cells must match in number
 * and order, 52 for kilometres and 53 with the picket column.
 */
#include "uilib/htmlexport/StatisticsExport.h"

#include <cstdint>
#include <initializer_list>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/VStatistics.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// Five class cells, which together with the two of MeanDeviation fill the seven columns of one
// rail's "подукл" heading. Their order is the order in which WriteRow passes the class lengths.
const wchar_t* const ClassHeader = L"<th>менее 1/60</th><th>от 1/60 до 1/30</th><th>от 1/30 до 1/15</th>"
                                   L"<th>от 1/15 до 1/12</th><th>более 1/12</th>";
const wchar_t* const MeanDeviation = L"<th>мо</th><th>сско</th>";

// Writes a head of two rows and opens the first table body, which CloseTableAndSave closes. Cells
// with rowspan=2 have no counterpart in the second row; each colspan in the first row must equal
// the number of cells written under it in the second.
void WriteTableHead(VTextFileWriter& out, bool pickets)
{
    out << L"<table><thead><tr>";
    out.WriteLineEnds(1);
    out << L"<th rowspan=2>км</th>";
    if (pickets)
        out << L"<th rowspan=2>пк</th>";
    out.WriteLineEnds(1);
    out << L"<th rowspan=2>начало</th><th rowspan=2>конец</th><th rowspan=2>длина</th>";
    out.WriteLineEnds(1);
    out << L"<th colspan=3>число расч точек</th><th rowspan=2>статус</th><th colspan=2>уровень</th>"
           L"<th colspan=2>перекос</th><th colspan=4>откл от нул линии</th><th colspan=2>пр лев</th>"
           L"<th colspan=2>пр прав</th><th colspan=2>рихт лев</th><th colspan=2>рихт прав</th>"
           L"<th colspan=2>шк</th><th colspan=7>подукл лев</th><th colspan=7>подукл прав</th>"
           L"<th colspan=2>накл гр лев</th><th colspan=2>накл гр прав</th><th colspan=2>плечо БП лев</th>"
           L"<th colspan=2>плечо БП прав</th><th rowspan=2>сигма</th><th rowspan=2>сссп</th>"
           L"<th rowspan=2>сигма<br>в.с.</th><th rowspan=2>сссп<br>в.с.</th></tr>";
    out.WriteLineEnds(1);
    out << L"<tr><th>сум</th><th>расч</th><th>исключ</th>";
    for (int i = 0; i < 2; ++i)
        out << MeanDeviation;
    out << L"<th>мин</th><th>макс</th><th>&gt;4мм, м</th><th>&gt;6мм, м</th>";
    // Five pairs for the left and right "пр", the left and right "рихт" and "шк", ten cells in the
    // order of the first row.
    for (int i = 0; i < 5; ++i)
        out << MeanDeviation;
    out << ClassHeader << MeanDeviation;
    out.WriteLineEnds(1);
    out << ClassHeader;
    // The first pair completes the seven cells of the right "подукл", the other two belong to the
    // left and right "накл гр".
    for (int i = 0; i < 3; ++i)
        out << MeanDeviation;
    for (int i = 0; i < 2; ++i)
        out << L"<th>мин</th><th>менее 400</th>";
    out << L"</tr></thead>";
    out.WriteLineEnds(2);
    out << L"<tbody>";
    out.WriteLineEnds(1);
}

void WriteNumbers(VTextFileWriter& out, std::initializer_list<double> values, int decimals)
{
    for (double value : values)
        out << HtmlTdNumber(L"", value, decimals);
}

// Writes exactly one cell in each case, so that a status other than 1 or 2 leaves an empty cell
// and not a shifted row.
void WriteStatus(VTextFileWriter& out, int status)
{
    if (status == 2)
        out << HtmlTd(L"исключено");
    else if (status == 1)
        out << HtmlTd(L"нет измерений");
    else
        out << HtmlEmptyCells(1);
}

// The five classes, the mean as "1/N" and the deviation of one rail; the mean is kept in hundredths.
void WriteInclination(VTextFileWriter& out, std::initializer_list<double> classes, float mean, float deviation)
{
    WriteNumbers(out, classes, 2);
    // A stored mean of 5 becomes 0.05, the ratio 1/20. With the five classes before it this makes
    // seven cells for a rail.
    out << HtmlTd(RatioText(mean / 100.0)) << HtmlTdNumber(L"", deviation, 2);
    out.WriteLineEnds(1);
}

void WriteRow(VTextFileWriter& out, const VStatData& record, bool pickets)
{
    out << L"<tr><th>" << record.km << L"</th>";
    if (pickets)
        out << L"<th>" << record.picket << L"</th>";
    out << HtmlTd(KmPosText(record.start_way)) << HtmlTd(KmPosText(record.end_way));
    out.WriteLineEnds(1);

    // The length is the difference of the absolute coordinates and is not worked out from the two
    // way coordinates printed before it.
    out << HtmlTdNumber(L"", record.end_abs - record.start_abs, 0)
        << HtmlTd(std::to_wstring(record.all_points))
        << HtmlTd(std::to_wstring(record.calc_points))
        << HtmlTd(std::to_wstring(record.exclude_points));
    WriteStatus(out, record.GetStatus());
    out.WriteLineEnds(1);

    // Level and skew pairs, then the least and greatest deviation from the zero line; the two
    // lengths written next complete its four columns.
    WriteNumbers(out, {record.mo_lvl, record.sko_lvl, record.mo_lvl_diff, record.sko_lvl_diff, record.zl_dev_min,
                       record.zl_dev_max},
                 2);
    // The lengths over 4 and 6 mm in whole metres, the fraction dropped.
    out << HtmlTdInteger(L"", static_cast<std::int64_t>(record.zl_len_over_4))
        << HtmlTdInteger(L"", static_cast<std::int64_t>(record.zl_len_over_6));
    out.WriteLineEnds(1);

    WriteNumbers(out, {record.mo_pit_l, record.sko_pit_l, record.mo_pit_r, record.sko_pit_r, record.mo_rich_l,
                       record.sko_rich_l, record.mo_rich_r, record.sko_rich_r, record.mo_width, record.sko_width},
                 2);
    out.WriteLineEnds(1);

    if (record.has_ppr)
    {
        WriteInclination(out,
                         {record.podukl_len_less_1_60_l, record.podukl_len_from_1_60_to_1_30_l,
                          record.podukl_len_from_1_30_to_1_15_l, record.podukl_len_from_1_15_to_1_12_l,
                          record.podukl_len_more_1_12_l},
                         record.mo_pr_l, record.sko_pr_l);
        WriteInclination(out,
                         {record.podukl_len_less_1_60_r, record.podukl_len_from_1_60_to_1_30_r,
                          record.podukl_len_from_1_30_to_1_15_r, record.podukl_len_from_1_15_to_1_12_r,
                          record.podukl_len_more_1_12_r},
                         record.mo_pr_r, record.sko_pr_r);
        // Unlike the inclination means, the head tilt means go to RatioText without division by
        // 100.
        out << HtmlTd(RatioText(record.mo_ngr_l)) << HtmlTdNumber(L"", record.sko_ngr_l, 2)
            << HtmlTd(RatioText(record.mo_ngr_r)) << HtmlTdNumber(L"", record.sko_ngr_r, 2);
        out.WriteLineEnds(1);
    }
    else
    {
        // As many cells as the inclination and head tilt columns, so that the columns after them stay in place.
        for (int i = 0; i < 18; ++i)
            out << HtmlTd(L"-");
        out.WriteLineEnds(1);
    }

    WriteNumbers(out, {record.plecho_val_min_l, record.plecho_len_less400_l, record.plecho_val_min_r,
                       record.plecho_len_less400_r, record.sigma},
                 2);
    out << HtmlTdNumber(L"", record.sssp, 0) << HtmlTdNumber(L"", record.sigma_hs, 2)
        << HtmlTdNumber(L"", record.sssp_hs, 0) << L"</tr>";
    out.WriteLineEnds(2);
}
}

std::wstring ExportKmStatisticsHtml(int selector, const VFileName& ride, const VFileName& report,
                                    const boost::shared_ptr<VIBDatabase>& database)
{
    // Any selector other than PICKET_STATISTICS gives the kilometre table.
    const bool pickets = selector == PICKET_STATISTICS;
    VHtmlExport page(pickets ? L"Экспорт попикетной статистики в таблицу HTML"
                             : L"Экспорт покилометровой статистики в таблицу HTML",
                     1, L"Подготовка данных");
    // The order matters: Open creates the data set that the loads after it use, and the short
    // circuit keeps them from running when it fails. GetResult then holds the reason set by the
    // failed step.
    if (!page.Open(ride) || !page.LoadAbsCoord() || !page.LoadAprinfo(VAprinfoSource::FileOrDatabase, database))
        return page.GetResult();
    page.SetMessage(L"Загрузка статистики");
    if (!page.LoadRequired(PRM_STATISTICS, L"Не удалось загрузить статистику"))
        return page.GetResult();
    page.SetMessage(L"Экспорт данных");

    page.WriteHead(pickets ? L"Попикетная статистика" : L"Покилометровая статистика");
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::Paragraph);
    VTextFileWriter& out = page.GetPage();
    WriteTableHead(out, pickets);

    const VStatistics& statistics = page.GetData().GetStatistics();
    const VStatList& list = pickets ? statistics.pickets : statistics.kms;
    for (std::uint64_t i = 0; i < list.GetCount(); ++i)
    {
        const VStatData& record = list.GetItem(i);
        // Each kilometre's pickets form a body of their own, even when none of its pickets is written.
        if (pickets && i > 0 && record.km != list.GetItem(i - 1).km)
        {
            // The comparison is with the previous record of the list, not with the last row
            // written. For kilometres 12, 12, 13 the break comes before the third record.
            out << L"</tbody>";
            out.WriteLineEnds(1);
            out << L"<tbody>";
            out.WriteLineEnds(1);
        }
        // A record without calculated points gets no row. This test must stay after the body
        // break: if the first picket of kilometre 13 were skipped earlier, the second would find
        // 13 before it and no new body would start.
        if (record.calc_points == 0)
            continue;
        WriteRow(out, record, pickets);
    }
    return page.CloseTableAndSave(report);
}
