// "Ведомость СКО параметров": mean and standard deviation of sixteen parameters over a whole ride.

#include <array>
#include <cmath>
#include <iomanip>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/numeric/RunningStatistics.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/VCurveList.h"

namespace
{
// What a row's series is taken about.
enum class VSkoBase
{
    GaugeNorm,   // value - gauge norm of the passport
    MarkedLevel, // value - level of the curve marking
    MarkedCurv,  // value - curvature of the curve marking
    MarkedRich,  // value - 0.7134 × curvature of the curve marking
    OwnMean,     // about the mean of the non-zero range
};

struct VSkoRow
{
    std::int32_t code;
    VSkoBase base;
};

// The order here is the row order of both report forms, and a row's index also picks its entry in
// figures. The four gauge rows have to stay first: the writers add the note about deviations from
// the norm by r < 4, not by the base. The size is fixed at 16, so adding or removing a row means
// changing that number too; an entry left out would be filled with zeros.
constexpr std::array<VSkoRow, 16> SkoRows{{
    {PRM_WIDTH, VSkoBase::GaugeNorm},
    {PRM_WIDTH_FRONT, VSkoBase::GaugeNorm},
    {PRM_WIDTH_BACK, VSkoBase::GaugeNorm},
    {PRM_PPR_WIDTH, VSkoBase::GaugeNorm},
    {PRM_LEVEL, VSkoBase::MarkedLevel},
    {PRM_PIT_LEFT, VSkoBase::OwnMean},
    {PRM_PIT_RIGHT, VSkoBase::OwnMean},
    {PRM_CURV, VSkoBase::MarkedCurv},
    {PRM_RICH_LEFT, VSkoBase::MarkedRich},
    {PRM_RICH_RIGHT, VSkoBase::MarkedRich},
    {PRM_DIST_SHORT, VSkoBase::OwnMean},
    {PRM_DIST_LONG, VSkoBase::OwnMean},
    {PRM_WEAR_LEFT, VSkoBase::OwnMean},
    {PRM_WEAR_RIGHT, VSkoBase::OwnMean},
    {PRM_USK_VERT, VSkoBase::OwnMean},
    {PRM_USK_HOR, VSkoBase::OwnMean},
}};

// The result of one row. With loaded false the row is left out of the report; a parameter that
// loads but holds no values keeps the zeros and is printed as 0.00 and 0.00.
struct VSkoFigures
{
    bool loaded = false;
    double mean = 0;
    double deviation = 0;
};
} // namespace

// Works out all the figures first and only then writes them, as an HTML page for form 2 or as
// separated text for form 1; any other form writes nothing. The result is 0 on every path.
int VDataSet::WriteSkoReportHtml(VTextFileWriter& writer, int form, const std::wstring& separator)
{
    if (!Load(PRM_ABS_COORD) || !Load(PRM_APRINFO))
        return 0;
    const VAprinfo work = aprinfo;

    // Level, curvature and alignment are taken about the ride's curve marking: 0 outside every curve, and
    // everywhere when the ride has no marking.
    const bool marked = Load(PRM_CURVE_MARKS);
    const VCurveList* curves = marked ? &GetCurveList(PRM_CURVE_MARKS) : nullptr;
    // Both lookups give 0 when there is no marking, so the deviation is then the value itself: a
    // level of 12 stays 12, while at a frame marked with level 80 a value of 82 counts as 2.
    const auto markedLevel = [&](std::uint64_t i) { return curves ? curves->GetLevelAt(i, absCoord) : 0.0; };
    const auto markedCurv = [&](std::uint64_t i) { return curves ? curves->GetCurvatureAt(i, absCoord) : 0.0; };

    std::array<VSkoFigures, SkoRows.size()> figures{};
    for (std::size_t r = 0; r < SkoRows.size(); ++r)
    {
        const VSkoRow& row = SkoRows[r];
        if (!Load(row.code))
            continue;
        VParameter& series = GetParameter(row.code);
        const std::uint64_t count = series.GetCount();
        VSkoFigures& result = figures[r];
        result.loaded = true;
        if (count == 0)
            continue;
        // These rows take two steps: the mean comes from the non-zero range, then the variance is
        // taken about that mean with the bounds 0 and count - 1. An empty series has to be left
        // before this point, because count - 1 would wrap round in unsigned arithmetic.
        if (row.base == VSkoBase::OwnMean)
        {
            result.mean = series.GetMeanOfNonZeroRange();
            result.deviation = std::sqrt(series.GetVariance(0, count - 1, result.mean));
            continue;
        }
        // The other rows accumulate value minus base, and the base can change from frame to frame.
        // Zero values count here as well.
        VMeanVariance counter;
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const double value = series.GetItem(i);
            double base = 0;
            switch (row.base)
            {
            case VSkoBase::GaugeNorm:
                // The norm is looked up by the frame's coordinate, so a frame past the end of the
                // coordinates falls back to 1520. Against a norm of 1520, widths of 1524 and 1526
                // add 4 and 6, which gives a mean of 5.
                base = i < absCoord.GetCount() ? work.GetPassportCurveWidthNorm(absCoord.GetItem(i)) : 1520.0;
                break;
            case VSkoBase::MarkedLevel:
                base = markedLevel(i);
                break;
            case VSkoBase::MarkedCurv:
                base = markedCurv(i);
                break;
            case VSkoBase::MarkedRich:
                base = ApplyScale07134(markedCurv(i));
                break;
            // Handled before the loop and not reached here; the label keeps the switch complete
            // over the enumeration.
            case VSkoBase::OwnMean:
                break;
            }
            counter.Add(value - base);
        }
        result.mean = counter.mean;
        result.deviation = std::sqrt(counter.variance);
    }

    const auto rowName = [](std::size_t r) { return GetParameterDisplayName(SkoRows[r].code); };
    if (form == 2)
    {
        const std::wstring title = L"Ведомость СКО параметров";
        writer << HtmlPageHeader(title, L"", VHtmlCharset::Utf8);
        const VDateTime today = VDateTime::Now();
        writer << L"<h3 align=\"center\">" << title << L" <br/>" << L"от " << today.FormatDotDate() << L"</h3>";
        writer.WriteLineEnds(1);
        writer << L"<table width=\"100%\"><thead><tr><th colspan=\"3\">" << L"Направление: "
               << HtmlEscape(GetDirectionCodeText()) << L" (" << HtmlEscape(GetDirectionName()) << L"); " << L"Путь: "
               << HtmlEscape(GetWayName()) << L"</th></tr>";
        writer.WriteLineEnds(1);
        // A ride without frames has no first or last coordinate to ask for, so its ПЧ cell stays
        // blank; otherwise the names are joined as "A; B".
        const std::uint64_t frames = absCoord.GetCount();
        std::wstring pch;
        if (frames != 0)
            for (const VAprinfoDistRecord& record :
                 work.GetPchRecords(absCoord.GetItem(0), absCoord.GetLast(), VSelectClip::Keep))
                pch += (pch.empty() ? L"" : L"; ") + record.GetFullName();
        const VWaySection bounds = GetRideBounds();
        writer << L"<tr><th>" << L"Участок: " << HtmlEscape(GetStretchName()) << L"</th><th>ПЧ: " << HtmlEscape(pch)
               << L"</th><th>Км: " << bounds.start.km << L" - " << bounds.end.km << L"</th></tr>";
        writer.WriteLineEnds(1);
        writer << L"<tr><th>Имя параметра</th><th>Среднее</th><th>СКО</th></tr></thead>";
        writer.WriteLineEnds(1);
        writer << L"<tbody>" << std::fixed << std::setprecision(2);
        for (std::size_t r = 0; r < SkoRows.size(); ++r)
        {
            if (!figures[r].loaded)
                continue;
            writer << L"<tr><td class=\"left\">" << HtmlEscape(rowName(r))
                   << (r < 4 ? L"(отклонения от нормы)</td><td class=\"right\">" : L"</td><td class=\"right\">")
                   << figures[r].mean << L"</td><td class=\"right\">" << figures[r].deviation << L"</td></tr>";
            writer.WriteLineEnds(1);
        }
        writer << L"</tbody></table>";
        writer.WriteLineEnds(1);
        writer << HtmlPageFooter();
    }
    else if (form == 1)
    {
        writer << std::fixed << std::setprecision(2);
        writer << L"Имя параметра" << separator << L"Среднее" << separator << L"СКО";
        writer.WriteLineEnds(1);
        for (std::size_t r = 0; r < SkoRows.size(); ++r)
        {
            if (!figures[r].loaded)
                continue;
            writer << rowName(r) << (r < 4 ? L" (отклонения от нормы)" : L"") << separator << figures[r].mean
                   << separator << figures[r].deviation;
            writer.WriteLineEnds(1);
        }
    }
    return 0;
}
