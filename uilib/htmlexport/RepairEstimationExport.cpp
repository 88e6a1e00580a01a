/*
 * Saves the repair estimation tree of a ride as an HTML table. VHtmlExport serves only to open the
 * ride and load the parameter; the tree writes the whole page to the report file itself.
 */
#include "uilib/htmlexport/RepairEstimationExport.h"

#include "baselib/folders/VFileName.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/htmlexport/VHtmlExport.h"

std::wstring ExportRepairEstimationHtml(const VFileName& ride, const VFileName& report)
{
    VHtmlExport page(L"", 0, L"");
    if (!page.Open(ride))
        return page.GetResult();
    if (!page.GetData().Load(PRM_REPAIR_ESTIMATION))
        return L"Не доступен параметр: " + GetParameterDisplayName(PRM_REPAIR_ESTIMATION);
    const VTagTree& tree = page.GetData().GetRepairEstimation().tree;
    std::wstring refusal;
    // On failure the refusal text filled in here follows the general save error on a second line.
    if (!tree.SaveHtml(report.GetFullName(), ride.GetFullName(), GetParameterDisplayName(PRM_REPAIR_ESTIMATION),
                       VTagDumpForm::HtmlTable, &refusal))
        return MakeSaveErrorText(report.GetFullName()) + L"\n" + refusal;
    return std::wstring();
}
