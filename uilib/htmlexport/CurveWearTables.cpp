// The wear of a curve by picket, by rail link and as a distribution over 1 mm classes of the loaded-rail wear.

#include "uilib/htmlexport/CurveWearTables.h"

#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurvePicketWear.h"
#include "calclib/situation/VCurveTables.h"
#include "uilib/htmlexport/CurveTableCells.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// Lays out three wear tables from statistics the curve computes, adding a speed comparison and a
// running total. In the picket and link tables a number cell spanning the rows opens the first
// row, and the loop continues in it before opening rows of its own. Both compare the order speeds
// with the restricted ones and, when some category is restricted, print the loaded rail's maximum
// and the restricted speeds in bold. The distribution table sums its classes first and counts that
// total down row by row. Decimals set on the writer persist from cell to cell.
constexpr std::int64_t WHOLE_CURVE = -1;

// Restricted: some category whose restricted speed is given and lies below its order speed, or has no order speed.
bool IsRestricted(const VSpeeds& order, const VSpeeds& restricted)
{
    // The arguments change places: AnyLower gets the restricted speeds first, because they are the
    // side tested for being lower. Passed the other way round, it would look for order speeds
    // below the restriction.
    return VSpeeds::AnyLower(restricted, order);
}

// "<tr>" and the curve's number spanning its rows; the rows follow in the same row.
void WriteNumberCell(VTextFileWriter& out, std::size_t rows, std::size_t number)
{
    out << HtmlTrOpen() << HtmlThOpenSpan(0, rows, L"") << number << HtmlThClose();
}

// A share of corrupt frames, "-" when there is none.
void WriteCorruptCell(VTextFileWriter& out, double percent)
{
    // Only an exact zero becomes a dash. The picket table prints without decimals, so a share of
    // 0.3 shows as 0, which still differs from no corrupt frames at all.
    if (percent == 0)
        out << HtmlTd(L"-");
    else
        WriteCell(out, percent);
}

// Mean, deviation, maximum (bold when asked) and share of corrupt frames of one rail, then its four wear ranges:
// the number of stretches and their length, or an empty cell.
void WritePicketRail(VTextFileWriter& out, const VCurvePicketRailWear& rail, bool boldMax)
{
    WriteCell(out, rail.mean);
    WriteCell(out, rail.sd);
    out << HtmlTdOpen(L"") << HtmlStrongOpen(boldMax) << rail.max << HtmlStrongClose(boldMax) << HtmlTdClose();
    WriteCorruptCell(out, rail.corrupt);
    // The header reserves eight columns per rail, four for the cells above and four for the
    // ranges, so bandCount must hold four entries. bandLength is read at the same indexes.
    for (std::size_t range = 0; range < rail.bandCount.size(); ++range)
    {
        // A range with 2 stretches of 35 m in total reads "2 (35 м)".
        if (rail.bandCount[range] == 0)
            out << HtmlEmptyCells(1);
        else
            out << HtmlTdOpen(L"") << rail.bandCount[range] << L" (" << rail.bandLength[range] << L" м)"
                << HtmlTdClose();
    }
}

// The two heading rows describe 28 columns: five for number and position, eight for each rail,
// four for the width, two for speeds and one for the radius. The third speed heading sits inside
// an HTML comment, so V spans two columns and the row writer fills two.
void WritePicketWearHeader(VCurvePage& page)
{
    page.out << L"<thead><tr>" << L"\n"
             << L"<th rowspan=2>No.</th>" << L"\n"
             << L"<th rowspan=2>км</th><th rowspan=2>пк</th>"
             << L"<th rowspan=2>начало</th><th rowspan=2>конец</th>" << L"\n"
             << L"<th colspan=8>износ нагр</th><th colspan=8>износ ненагр</th>" << L"\n"
             << L"<th colspan=4>шк</th><th colspan=2>V</th>" << L"\n"
             << L"<th rowspan=2>расч.радиус</th></tr>" << L"\n"
             << L"<tr><th>ср</th><th>СКО</th><th>макс</th><th>% сбоев</th><th>5...12 мм</th><th>12...15 мм</th>"
                L"<th>15...20</th><th>&gt;20 мм</th>"
             << L"\n"
             << L"<th>ср</th><th>СКО</th><th>макс</th><th>% сбоев</th><th>5...12 мм</th><th>12...15 мм</th>"
                L"<th>15...20 мм</th><th>&gt;20 мм</th>"
             << L"\n"
             << L"<th>ср</th><th>СКО</th><th>макс</th><th>% сбоев</th>" << L"\n"
             << L"<th>приказ</th><th>ограничение</th><!--<th>нтд</th>--></tr></thead>" << L"\n";
}

void WritePicketWearRows(VCurvePage& page, const VCurveEntry& entry)
{
    VTextFileWriter& out = page.out;
    const std::vector<VCurvePicketWear> pickets = entry.curve.GetPicketWearStats(page.data);
    WriteNumberCell(out, pickets.size(), entry.number);
    SetDecimals(out, 0);
    for (std::size_t i = 0; i < pickets.size(); ++i)
    {
        const VCurvePicketWear& picket = pickets[i];
        // One flag per picket puts both the loaded rail's maximum and the restricted speeds in
        // bold, so the wear and its effect stand out together. The unloaded rail is passed false
        // and stays plain.
        const bool restricted = IsRestricted(picket.passportSpeeds, picket.wearSpeeds);
        if (i > 0)
            out << HtmlTrOpen();
        WriteCell(out, picket.picket.km);
        WriteCell(out, picket.picket.pk);
        WriteCell(out, picket.picket.section.start);
        WriteCell(out, picket.picket.section.end);
        WritePicketRail(out, picket.loaded, restricted);
        WritePicketRail(out, picket.unloaded, false);
        WriteCell(out, picket.widthMean);
        WriteCell(out, picket.widthSD);
        WriteCell(out, picket.widthMax);
        WriteCorruptCell(out, picket.widthCorrupt);
        out << HtmlTdOpen(L"");
        // The speeds by category are followed by the highest of them in parentheses. WriteSpeeds
        // and WriteSpeed return the writer, so the text around them can be chained on.
        WriteSpeeds(out, picket.passportSpeeds) << L" (";
        WriteSpeed(out, picket.passportSpeeds.GetMaxSpeed()) << L")" << HtmlTdClose();
        out << HtmlTdOpen(L"") << HtmlStrongOpen(restricted);
        WriteSpeeds(out, picket.wearSpeeds) << L" (";
        WriteSpeed(out, picket.wearSpeeds.GetMaxSpeed()) << L")" << HtmlStrongClose(restricted) << HtmlTdClose();
        WriteCell(out, picket.radius);
        out << HtmlTrClose() << L"\n";
    }
}

// The 17 columns are the number, three for position, three each for loaded wear, unloaded wear,
// width and speeds, and one for the radius. The row writer must fill them in this order.
void WriteLinkWearHeader(VCurvePage& page)
{
    page.out << L"<thead><tr>" << L"\n"
             << L"<th rowspan=2>No.</th>" << L"\n"
             << L"<th rowspan=2>начало</th><th rowspan=2>конец</th><th rowspan=2>длина</th>" << L"\n"
             << L"<th colspan=3>износ нагр</th><th colspan=3>износ ненагр</th><th colspan=3>шк</th>"
                L"<th colspan=3>V</th>"
             << L"\n"
             << L"<th rowspan=2>расч.радиус</th></tr>" << L"\n"
             << L"<tr><th>ср</th><th>макс</th><th>% сбоев</th>" << L"\n"
             << L"<th>ср</th><th>макс</th><th>% сбоев</th>" << L"\n"
             << L"<th>ср</th><th>макс</th><th>% сбоев</th>" << L"\n"
             << L"<th>приказ</th><th>ограничение</th><th>нтд</th></tr></thead>" << L"\n";
}

void WriteLinkWearRows(VCurvePage& page, const VCurveEntry& entry)
{
    VTextFileWriter& out = page.out;
    const std::vector<VCurveLinkWear> links = entry.curve.GetLinkWearTable(page.data);
    WriteNumberCell(out, links.size(), entry.number);
    for (std::size_t i = 0; i < links.size(); ++i)
    {
        const VCurveLinkWear& link = links[i];
        const bool restricted = IsRestricted(link.passportSpeeds, link.admissibleSpeeds);
        if (i > 0)
            out << HtmlTrOpen();
        SetDecimals(out, 0);
        WriteCell(out, link.startWay);
        WriteCell(out, link.endWay);
        // The length comes from start and end, not from the startWay and endWay printed beside it.
        WriteCell(out, link.end - link.start);
        WriteCell(out, link.wearMean);
        out << HtmlTdOpen(L"") << HtmlStrongOpen(restricted) << link.wearMax << HtmlStrongClose(restricted)
            << HtmlTdClose();
        // The shares of corrupt frames go through WriteCell here, so a zero prints as 0 and not as
        // the dash of the picket table.
        WriteCell(out, link.wearCorrupt);
        WriteCell(out, link.wearUnloadedMean);
        WriteCell(out, link.wearUnloadedMax);
        WriteCell(out, link.wearUnloadedCorrupt);
        WriteCell(out, link.widthMean);
        WriteCell(out, link.widthMax);
        WriteCell(out, link.widthCorrupt);
        out << HtmlTdOpen(L"");
        WriteSpeeds(out, link.passportSpeeds) << HtmlTdClose();
        out << HtmlTdOpen(L"") << HtmlStrongOpen(restricted);
        WriteSpeeds(out, link.admissibleSpeeds) << HtmlStrongClose(restricted) << HtmlTdClose();
        // The links carry no note of the track's technical documents: the нтд column stays empty.
        out << HtmlTd(L"");
        WriteCell(out, link.radius);
        out << HtmlTrClose() << L"\n";
    }
}

void WriteDistributionHeader(VCurvePage& page)
{
    page.out << L"<thead><tr>" << L"\n"
             << L"<th>No.</th>" << L"\n"
             << L"<th>начало</th><th>конец</th>" << L"\n"
             << L"<th>износ ср</th><th>износ макс</th>" << L"\n"
             << L"<th>от</th><th>до</th><th>метров</th><th>метров<br>всего</th></tr></thead>" << L"\n";
}

void WriteDistributionRows(VCurvePage& page, const VCurveEntry& entry)
{
    VTextFileWriter& out = page.out;
    VDataSet& data = page.data;
    const VCurve& curve = entry.curve;
    const std::vector<VWearHistogramEntry> classes = curve.GetWearHistogram(data);
    // The mean and maximum are asked of the curve and not derived from the classes, so they are
    // written even when the class list is empty.
    const double meanWear = curve.GetMeanWear(data, WHOLE_CURVE);
    const double maxWear = curve.GetMaxWearOnElement(data, WHOLE_CURVE);
    const std::wstring open = HtmlTdOpenSpan(0, classes.size(), L"");
    out << HtmlTrOpen();
    out << open << entry.number << HtmlTdClose();
    out << open << CurveStartWay(data, curve) << HtmlTdClose();
    out << open << CurveEndWay(data, curve) << HtmlTdClose();
    SetDecimals(out, 2);
    out << open << meanWear << HtmlTdClose();
    out << open << maxWear << HtmlTdClose() << L"\n";
    if (classes.empty())
    {
        out << L"<td>-</td><td>-</td><td>-</td><td>-</td>" << HtmlTrClose() << L"\n";
        return;
    }
    // Metres on which the wear reaches at least the class: this class and every higher one.
    double remaining = 0;
    // Classes of 40, 25 and 10 m give a starting total of 75, and the rows then show 75, 35 and
    // 10.
    for (const VWearHistogramEntry& wearClass : classes)
        remaining += wearClass.density;
    for (std::size_t i = 0; i < classes.size(); ++i)
    {
        if (i > 0)
            out << HtmlTrOpen();
        // The curve's mean and maximum left two decimals set, while class bounds and metres are
        // printed as whole numbers.
        SetDecimals(out, 0);
        WriteCell(out, classes[i].rangeStart);
        WriteCell(out, classes[i].rangeEnd);
        WriteCell(out, classes[i].density);
        WriteCell(out, remaining);
        out << HtmlTrClose() << L"\n";
        // Subtracted only after the row is written, so that a row's total includes its own class.
        remaining -= classes[i].density;
    }
}
} // namespace

const VCurveTable PICKET_WEAR_TABLE{WritePicketWearHeader, WritePicketWearRows, nullptr};
const VCurveTable LINK_WEAR_TABLE{WriteLinkWearHeader, WriteLinkWearRows, nullptr};
const VCurveTable WEAR_DISTRIBUTION_TABLE{WriteDistributionHeader, WriteDistributionRows, nullptr};
