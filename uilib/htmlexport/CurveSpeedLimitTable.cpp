// Per picket of a curve, the order speed of each train category against the speed that the curve admits for it by
// unbalanced acceleration (Vкр), by the elevation ramp (Vпр) and by its rate of change (Vиз).

#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveTables.h"
#include "uilib/htmlexport/CurveTableCells.h"
#include "uilib/htmlexport/CurveWearTables.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
using VLimitTest = bool (VPicketSpeedLimits::*)(VSpeedCategory) const;

// The pairs "Vпрк/V" of one map, "<br>" between two, the category name before each when asked, a pair whose
// admissible speed lies below the order speed in bold.
void WritePairs(VTextFileWriter& out, const VPicketSpeedLimits& limits, const VPicketSpeedPairs& pairs,
                VLimitTest isLimited, bool withCategory)
{
    bool first = true;
    for (const auto& [category, speeds] : pairs)
    {
        if (!first)
            out << L"<br>";
        first = false;
        if (withCategory)
            out << SpeedCategoryText(category) << L"&nbsp;";
        const bool limited = (limits.*isLimited)(category);
        if (limited)
            out << L"<b>";
        WriteSpeed(out, VSpeed(speeds.first)) << L"/";
        WriteSpeed(out, VSpeed(speeds.second));
        if (limited)
            out << L"</b>";
    }
}

void WriteSpeedLimitHeader(VCurvePage& page)
{
    page.out << L"<thead>" << L"\n"
             << L"<tr><th>Кривая</th><th>Пикет</th><th>Vпрк/Vкр</th><th>Vпрк/Vпр</th><th>Vпрк/Vиз</th></tr></thead>"
             << L"\n";
}

void WriteSpeedLimitRows(VCurvePage& page, const VCurveEntry& entry)
{
    VTextFileWriter& out = page.out;
    const std::vector<VPicketSpeedLimits> pickets = entry.curve.GetPicketSpeedLimits(page.data);
    out << L"<tr><th rowspan = " << pickets.size() << L">" << entry.number << L"</th>" << L"\n";
    for (std::size_t i = 0; i < pickets.size(); ++i)
    {
        const VPicketSpeedLimits& limits = pickets[i];
        if (i > 0)
            out << HtmlTrOpen();
        out << L"<th>" << limits.picket.km << L" км " << limits.picket.pk << L" пк</th><td>";
        WritePairs(out, limits, limits.vkr, &VPicketSpeedLimits::IsLimitedAnp, true);
        out << HtmlTdClose() << L"\n" << HtmlTdOpen(L"");
        WritePairs(out, limits, limits.vpr, &VPicketSpeedLimits::IsLimitedRamp, false);
        out << HtmlTdClose() << HtmlTdOpen(L"");
        WritePairs(out, limits, limits.viz, &VPicketSpeedLimits::IsLimitedPsi, false);
        out << L"</td></tr>" << L"\n";
    }
}
} // namespace

const VCurveTable PICKET_SPEED_LIMIT_TABLE{WriteSpeedLimitHeader, WriteSpeedLimitRows, nullptr};
