// The continuous wear statement: one row per passport picket of the ride, with the column groups of the wear
// parameters the ride carries and the names of those it lacks.

#include <cstdint>
#include <iomanip>
#include <map>
#include <vector>

#include "baselib/tagtree/HtmlPage.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPicketWear.h"
#include "calclib/options/VDetectOptions.h"
#include "uilib/htmlexport/VHtmlExport.h"
#include "uilib/htmlexport/WearExport.h"

namespace
{
const wchar_t* const TITLE = L"Сплошной износ";
// Two header cells, to go under a group heading that spans two columns.
const wchar_t* const MEAN_MAX = L"<th>сред</th><th>макс</th>";
// Whole millimetres of vertical wear whose lengths the statement sums.
constexpr std::int32_t VERTICAL_THRESHOLDS[]{4, 10, 13};

// The wear parameters the columns need, in the order their missing names are listed.
constexpr std::int32_t WEAR_CODES[]{PRM_UNI_WEAR,           PRM_UNI_WEAR_UNLOADED, PRM_PPR_IZN_VERT_LEFT,
                                    PRM_PPR_IZN_VERT_RIGHT, PRM_PLAN_ELEM_LIST,    PRM_REDUCED_WEAR_LEFT,
                                    PRM_REDUCED_WEAR_RIGHT};

// The column groups of one statement: every record carries the same set of available codes.
struct VWearColumns
{
    // A flag decides both the heading of a group and its cells in the rows. Reduced wear also
    // needs the plan elements, since its figures are split into curves and straights: a ride with
    // PRM_REDUCED_WEAR_LEFT but without PRM_PLAN_ELEM_LIST gets no left reduced group.
    explicit VWearColumns(const PicketStatSet& codes)
        : thrust(codes.Contains(PRM_UNI_WEAR)), nonThrust(codes.Contains(PRM_UNI_WEAR_UNLOADED)),
          verticalLeft(codes.Contains(PRM_PPR_IZN_VERT_LEFT)), verticalRight(codes.Contains(PRM_PPR_IZN_VERT_RIGHT)),
          reducedLeft(codes.Contains(PRM_REDUCED_WEAR_LEFT) && codes.Contains(PRM_PLAN_ELEM_LIST)),
          reducedRight(codes.Contains(PRM_REDUCED_WEAR_RIGHT) && codes.Contains(PRM_PLAN_ELEM_LIST))
    {
    }

    bool thrust;
    bool nonThrust;
    bool verticalLeft;
    bool verticalRight;
    // A reduced group takes four columns: mean and maximum in curves, then mean and maximum on
    // straights.
    bool reducedLeft;
    bool reducedRight;
};

// The length of track, m, whose rounded wear exceeds the threshold: the bands of a whole value v reach from v - 1
// to v, so those of a value above the threshold lie wholly over it.
double LengthOver(const std::map<std::int32_t, double>& distribution, std::int32_t threshold)
{
    // With bands 4: 12 m, 5: 7 m and 11: 2 m, threshold 4 gives 7 + 2 = 9, threshold 10 gives 2
    // and threshold 13 gives 0. upper_bound starts past the key equal to the threshold, so the
    // band from 3 to 4 mm is left out of the length over 4.
    double sum = 0;
    for (auto band = distribution.upper_bound(threshold); band != distribution.end(); ++band)
        sum += band->second;
    return sum;
}

// Collects the names first so that nothing, not even the caption, is written when the ride has
// every parameter. The plan elements are listed too, as their absence removes the reduced-wear
// groups.
void WriteMissingParameters(VTextFileWriter& page, const PicketStatSet& codes)
{
    std::wstring list;
    for (const std::int32_t code : WEAR_CODES)
    {
        if (!codes.Contains(code))
            list += GetParameterDisplayName(code) + L"<br>";
    }
    if (list.empty())
        return;
    page << L"<p><strong>Незагруженные параметры:</strong><br>" << list << L"</p>";
    page.WriteLineEnds(2);
}

void WriteTableHead(VTextFileWriter& page, const VWearColumns& columns)
{
    // The header has two rows built in one pass: group headings go straight to the page, while the
    // cells that belong under them gather here and are written once the first row is closed. The
    // km, picket and curve headings span both rows and add nothing here.
    std::wstring second;
    page << L"<table><thead><tr><th rowspan=2>км</th><th rowspan=2>пк</th><th rowspan=2>крв</th>";
    // The span must equal the number of cells passed with it; otherwise every heading to the right
    // shifts against its data.
    const auto group = [&](bool present, int span, std::int32_t code, const std::wstring& cells) {
        if (!present)
            return;
        page << HtmlThOpenSpan(span, 0, L"") << GetParameterDisplayName(code) << HtmlThClose();
        second += cells;
    };
    // Two cells of MEAN_MAX and three thresholds make the span of 5 used below. The numbers are
    // plain text here and must be kept equal to VERTICAL_THRESHOLDS, whose order WriteVertical
    // follows.
    const std::wstring vertical = std::wstring(MEAN_MAX) + L"<th>&gt;4</th><th>&gt;10</th><th>&gt;13</th>";
    group(columns.thrust, 2, PRM_UNI_WEAR, MEAN_MAX);
    group(columns.nonThrust, 2, PRM_UNI_WEAR_UNLOADED, MEAN_MAX);
    group(columns.verticalLeft, 5, PRM_PPR_IZN_VERT_LEFT, vertical);
    group(columns.verticalRight, 5, PRM_PPR_IZN_VERT_RIGHT, vertical);
    for (const auto& [present, code] : {std::pair{columns.reducedLeft, PRM_REDUCED_WEAR_LEFT},
                                        std::pair{columns.reducedRight, PRM_REDUCED_WEAR_RIGHT}})
    {
        if (!present)
            continue;
        // One parameter gives two headings of two columns each, curves before straights, the order
        // in which WriteReduced fills them.
        const std::wstring& name = GetParameterDisplayName(code);
        page << HtmlThOpenSpan(2, 0, L"") << name << L" (кривые)" << HtmlThClose() << HtmlThOpenSpan(2, 0, L"")
             << name << L" (прямые)" << HtmlThClose();
        second += std::wstring(MEAN_MAX) + MEAN_MAX;
    }
    page << L"</tr>";
    page.WriteLineEnds(1);
    page << L"<tr>" << second << L"</tr></thead>";
    page.WriteLineEnds(2);
    page << L"<tbody>";
    page.WriteLineEnds(1);
}

// Leaves the writer at zero decimals, which later cells inherit: a mean of 3.456 and a maximum of
// 7.8 come out as 3.46 and 8.
void WriteMeanMax(VTextFileWriter& page, float mean, float max)
{
    page << L"<td>" << std::setprecision(2) << mean << L"</td><td>" << std::setprecision(0) << max << L"</td>";
}

// Mean and maximum of the curve points' wear, shown on pickets in curves only.
void WriteCurveWear(VTextFileWriter& page, bool curve, float mean, float max)
{
    if (!curve)
    {
        // Two empty cells stand in for mean and maximum, so that the following groups stay under
        // their headings.
        page << HtmlEmptyCells(2);
        return;
    }
    WriteMeanMax(page, mean, max);
    page.WriteLineEnds(1);
}

void WriteVertical(VTextFileWriter& page, float mean, float max, const std::map<std::int32_t, double>& distribution)
{
    // Must precede the loop: the lengths set no precision of their own and print as whole metres,
    // 37.6 as 38, because this call ends at zero decimals.
    WriteMeanMax(page, mean, max);
    page.WriteLineEnds(1);
    for (const std::int32_t threshold : VERTICAL_THRESHOLDS)
    {
        page << L"<td>" << LengthOver(distribution, threshold) << L"</td>";
        page.WriteLineEnds(1);
    }
}

// The counts, not the values, tell whether there is anything to show. A picket that lies partly in
// a curve and partly on a straight fills all four cells; one wholly on a straight gets two empty
// cells and then its figures.
void WriteReduced(VTextFileWriter& page, std::uint64_t curveCount, float curveMean, float curveMax,
                  std::uint64_t straightCount, float straightMean, float straightMax)
{
    if (curveCount != 0)
        WriteMeanMax(page, curveMean, curveMax);
    else
        page << HtmlEmptyCells(2);
    if (straightCount != 0)
    {
        WriteMeanMax(page, straightMean, straightMax);
        page.WriteLineEnds(1);
    }
    else
        page << HtmlEmptyCells(2);
}

// The groups must follow the order of WriteTableHead and test the same flags, since nothing else
// ties a cell to its heading.
void WriteRow(VTextFileWriter& page, const VWearColumns& columns, const VPicketWear& record)
{
    page << L"<tr><th>" << record.picket.km << L"</th><th>" << record.picket.pk << L"</th>";
    page.WriteLineEnds(1);
    page << (record.has_curve ? HtmlTd(L"+") : HtmlEmptyCells(1));
    if (columns.thrust)
        WriteCurveWear(page, record.has_curve, record.wear_avg, record.wear_max);
    if (columns.nonThrust)
        WriteCurveWear(page, record.has_curve, record.wear_unload_avg, record.wear_unload_max);
    if (columns.verticalLeft)
        WriteVertical(page, record.wear_vert_avg_l, record.wear_vert_max_l, record.wear_vert_distribution_l);
    if (columns.verticalRight)
        WriteVertical(page, record.wear_vert_avg_r, record.wear_vert_max_r, record.wear_vert_distribution_r);
    if (columns.reducedLeft)
        WriteReduced(page, record.priv_curve_count_l, record.wear_priv_curve_avg_l, record.wear_priv_curve_max_l,
                     record.priv_pr_count_l, record.wear_priv_pr_avg_l, record.wear_priv_pr_max_l);
    if (columns.reducedRight)
        WriteReduced(page, record.priv_curve_count_r, record.wear_priv_curve_avg_r, record.wear_priv_curve_max_r,
                     record.priv_pr_count_r, record.wear_priv_pr_avg_r, record.wear_priv_pr_max_r);
    page << L"</tr>";
    page.WriteLineEnds(2);
}
} // namespace

std::wstring ExportContinuousWearHtml(const VFileName& ride, const VFileName& report,
                                      const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт сплошного износа в таблицу HTML", 1, L"Подготовка данных");
    // Evaluated left to right, stopping at the first failure: the ride must be open before
    // anything is loaded into it.
    if (!statement.Open(ride) || !statement.LoadAbsCoord() ||
        !statement.LoadAprinfo(VAprinfoSource::FileOrDatabaseStrict, database))
        return statement.GetResult();
    VDataSet& data = statement.GetData();
    // Without the plan elements there are no curves and no reduced-wear columns; the statement goes on.
    data.Load(PRM_PLAN_ELEM_LIST);
    std::vector<VPicketWear> records;
    // The records are computed before any of the page is written, so an error or an empty result
    // returns its text without saving a report.
    const std::wstring error = ComputePicketWear(data, records);
    if (!error.empty())
        return error;
    // Also guards the front() below, which needs at least one record.
    if (records.empty())
        return L"Нет данных";

    // A reference into the first record, used up to the table head: the vector must not be changed
    // meanwhile. This one set decides the columns of all rows.
    const PicketStatSet& codes = records.front().codes;
    const VWearColumns columns(codes);
    VTextFileWriter& page = statement.GetPage();
    // Makes the precisions set in the rows count decimals, which the rounding of WriteMeanMax
    // depends on.
    page << std::fixed;
    statement.WriteHead(TITLE);
    statement.WriteRideDate();
    statement.WriteRideBounds(VBoundsEnd::Continue);
    const std::wstring source =
        VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"WEAR_SOURCE").GetValue();
    // Continues the paragraph that WriteRideBounds left open and closes it. The option's text is
    // escaped, so characters such as < show as text instead of breaking the markup.
    page << L"<strong>Источник износов:</strong> " << HtmlEscape(source) << L"</p>";
    page.WriteLineEnds(2);
    WriteMissingParameters(page, codes);
    WriteTableHead(page, columns);
    for (const VPicketWear& record : records)
        WriteRow(page, columns, record);
    return statement.CloseTableAndSave(report);
}
