// The debug statement of the PPR rail cant and inclination over the track areas of one rail type and one
// fastening type.

#include <iomanip>

#include "baselib/tagtree/HtmlPage.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/VPrNgrAreas.h"
#include "uilib/htmlexport/PressedSectionExport.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// Six headings in the order in which WriteStatistics writes its six cells. The text is repeated
// for each colspan=6 group of the head, so a column added or moved here needs the same change
// there and in the colspan.
const wchar_t* const STATISTICS_HEAD =
    L"<th>мин</th><th>сред</th><th>макс</th><th>&lt;1/60</th><th>&gt;1/12</th><th>% сбоев</th>";

// The head has two rows that must agree: 2 + 3 + 4 * 6 = 29 columns. WriteRow fills them with two
// bounds, three area cells and four calls of WriteStatistics.
void WriteTableHead(VTextFileWriter& page)
{
    page << L"<table>";
    page.WriteLineEnds(1);
    page << L"<thead><tr><th colspan=2>границы</th><th colspan=3>область</th>"
            L"<th colspan=6>подукл.лев</th><th colspan=6>подукл.прав</th>"
            L"<th colspan=6>накл.лев</th><th colspan=6>накл.прав</th></tr>";
    page.WriteLineEnds(1);
    page << L"<tr><th>начало</th><th>конец</th><th>тип<br>рельс</th><th>тип<br>скреплений</th>"
            L"<th>макс<br>скорость</th>";
    // One set of six headings for each group named above: left and right cant, then left and right
    // inclination.
    for (int i = 0; i < 4; ++i)
        page << STATISTICS_HEAD;
    page << L"</tr>";
    page.WriteLineEnds(1);
    page << L"</thead><tbody>";
    page.WriteLineEnds(2);
}

// Leaves the number format to the caller: WriteRow sets the precision before the first of its four
// calls.
void WriteStatistics(VTextFileWriter& page, const VPrNgrStatistics& values)
{
    for (const double value : {values.min, values.mean, values.max, values.len_under_1_61, values.len_over_1_11,
                               values.corrupt_percent})
        page << L"<td>" << value << L"</td>";
}

void WriteRow(VTextFileWriter& page, const VPrNgrAreaDescr& area)
{
    // Positions and speed are written without decimals. The type names are free text and are
    // escaped, so that a character such as < can't break the table.
    page << std::setprecision(0) << HtmlTrOpen() << L"<td>" << area.start_way << L"</td><td>" << area.end_way
         << L"</td>" << HtmlTd(HtmlEscape(area.rails_type_name)) << HtmlTd(HtmlEscape(area.brace_type_name))
         << L"<td>" << area.max_speed << L"</td>";
    page.WriteLineEnds(1);
    // The precision stays set on the writer, so it is raised here for the statistics and put back
    // to 0 at the start of the next row.
    page << std::setprecision(2);
    WriteStatistics(page, area.pod_left);
    page.WriteLineEnds(1);
    WriteStatistics(page, area.pod_right);
    page.WriteLineEnds(1);
    WriteStatistics(page, area.nak_left);
    page.WriteLineEnds(1);
    WriteStatistics(page, area.nak_right);
    page << HtmlTrClose();
    page.WriteLineEnds(2);
}
} // namespace

// Each failed step ends the export before the page is begun, and the text from GetResult tells
// why.
std::wstring ExportPrNpkHtml(const VFileName& ride, const VFileName& report,
                             const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport statement(L"Экспорт значений ПР/НПК на участках типов рельсов/скреплений", 0, L"Подготовка данных");
    if (!statement.Open(ride) || !statement.LoadAbsCoord() ||
        !statement.LoadAprinfo(VAprinfoSource::FileOrDatabase, database))
        return statement.GetResult();
    statement.SetMessage(L"Загрузка ПР/НПК");
    if (!statement.LoadRequired(PRM_PR_NGR_AREAS, L"Не удалось загрузить ПР/НПК"))
        return statement.GetResult();

    statement.SetMessage(L"Экспорт данных");
    VTextFileWriter& page = statement.GetPage();
    // Needed by the precisions in WriteRow: without fixed notation setprecision counts significant
    // digits, and a floating-point 1234 at precision 0 would come out as 1e+03.
    page << std::fixed;
    statement.WriteHeadWithHeading(L"Величины ПР/НПК на участках пути",
                                   L"<br>Отладочная ведомость значений ППР на участках типов рельсов/скреплений</h3>");
    statement.WriteRideDate();
    statement.WriteRideBounds(VBoundsEnd::Paragraph);
    WriteTableHead(page);
    for (const VPrNgrAreaDescr& area : statement.GetData().GetPrNgrAreas().GetRecords())
        WriteRow(page, area);
    return statement.CloseTableAndSave(report);
}
