/*
 * Builds the PU-32 page: a summary table with a row per distance and a total, then a table of
 * kilometre rows for each distance. Both parts walk the same distance records and share one
 * VKmScoreSections, whose current selection decides what the next count, row or summary refers to.
 * Each SelectDistance call changes that selection, so a distance must be written out before the
 * next one is selected, and the selection is reset before the total.
 */
#include "uilib/htmlexport/KmScoreExport.h"

#include <string>

#include "baselib/tagtree/HtmlPage.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/htmlexport/KmScoreSheet.h"
#include "uilib/htmlexport/VHtmlExport.h"

namespace
{
// Selects the sections of the distance; false when the ride has none in it.
bool SelectDistance(VKmScoreSections& sections, const VAprinfoDistRecord& distance)
{
    sections.Select(std::to_wstring(distance.roadCode), distance.pchName, L"", L"", L"");
    return sections.GetCount() != 0;
}

// A distance for which nothing is selected gets no row at all, rather than a row of zeros.
void WriteSummary(VTextFileWriter& out, VKmScoreSections& sections, const std::vector<VAprinfoDistRecord>& distances,
                  std::int32_t instruction)
{
    out << L"<h4>Оценка участков ПЧ</h4>";
    out.WriteLineEnds(1);
    out << WriteKmSummaryTable();
    for (const VAprinfoDistRecord& distance : distances)
        if (SelectDistance(sections, distance))
            out << sections.WriteSummaryRowHtml(distance.GetFullName(), instruction);
    // The total takes every section, also those of no distance record.
    sections.ResetOrder();
    out << sections.WriteSummaryRowHtml(L"Итого", instruction);
    out << L"</tbody></table>";
    out.WriteLineEnds(1);
}

void WriteKmTables(VTextFileWriter& out, VKmScoreSections& sections, const std::vector<VAprinfoDistRecord>& distances)
{
    for (const VAprinfoDistRecord& distance : distances)
    {
        // GetCount and GetRow below index the selection made here, so nothing inside the row loop
        // may select again.
        if (!SelectDistance(sections, distance))
            continue;
        out << L"<h4>Покилометровая оценка " << HtmlEscape(distance.GetFullName()) << L"</h4>";
        out.WriteLineEnds(1);
        out << L"<table>" << WriteKmTableHead(true) << L"<tbody>";
        for (std::size_t i = 0; i < sections.GetCount(); ++i)
        {
            // A section excluded whole (a side track) counts in the summary but has no row of its own.
            const VKmResultRow& row = sections.GetRow(i);
            if (row.GetCheckedLength() != 0)
                out << row.WriteHtml(true);
        }
        out.WriteLineEnds(1);
        out << L"</tbody></table>";
        out.WriteLineEnds(1);
    }
}
} // namespace

std::wstring ExportPu32Html(const VFileName& ride, const VFileName& report,
                            const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт ведомости ПУ-32 в таблицу HTML", 0, L"Подготовка данных");
    VKmScoreSheet sheet;
    // On failure the page already holds the message, and the return comes before anything is
    // written or saved.
    if (!PrepareKmScoreSheet(page, ride, database, sheet))
        return page.GetResult();

    page.SetMessage(L"Построение отчета");
    page.WriteHead(L"Балловая оценка участка проезда (ПУ-32)");
    page.WriteRideDate();
    page.WriteRideBounds(VBoundsEnd::Continue);
    page.WriteRideKind(true);
    page.WriteInstruction();
    VTextFileWriter& out = page.GetPage();
    out << L"</p>";
    out.WriteLineEnds(2);
    // One list serves both writers, so the summary rows and the kilometre tables come in the same
    // order and skip the same distances.
    const std::vector<VAprinfoDistRecord> distances = page.GetData().GetAprinfo().GetAllPch();
    WriteSummary(out, *sheet.sections, distances, sheet.instruction);
    WriteKmTables(out, *sheet.sections, distances);
    page.WriteFooter();
    page.Save(report);
    return page.GetResult();
}
