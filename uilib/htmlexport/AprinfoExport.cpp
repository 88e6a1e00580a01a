/*
 * Saves the passport of a ride's main or station way as an HTML page. VHtmlExport serves only to
 * open the ride and load the passport; the page text comes from the passport's own writer.
 */
#include "uilib/htmlexport/AprinfoExport.h"

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "c4flib/VBaseDataFile.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/htmlexport/VHtmlExport.h"

std::wstring ExportAprinfoHtml(int selector, const VFileName& ride, const VFileName& report,
                               const boost::shared_ptr<VIBDatabase>& database)
{
    VHtmlExport page(L"Экспорт априорной информации в таблицу HTML", 0, L"Подготовка данных");
    // A selector other than the station way's means the main way.
    const VAprinfoSource source =
        selector == APRINFO_EXPORT_STATION_WAY ? VAprinfoSource::StationWay : VAprinfoSource::MainWay;
    if (!page.Open(ride) || !page.LoadAprinfo(source, database, VAprinfoException::End))
        return page.GetResult();
    // The passport writes the whole page, head and foot included, and escapes its texts itself.
    const VTextFileWriter passport =
        page.GetData().GetAprinfo().WriteHtmlReport(VHtmlFrame::Page, VAprinfoLists::Loaded);
    std::wstring refusal;
    // The reason for a failed save is added on a second line.
    if (!passport.SaveToFile(report.GetFullName(), VByteOrderMark::Written, &refusal))
        return MakeSaveErrorText(report.GetFullName()) + L"\n" + refusal;
    return std::wstring();
}
