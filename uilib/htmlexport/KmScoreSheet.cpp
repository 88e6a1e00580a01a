/*
 * Opens the ride, loads what the scoring needs and fills the sheet. The order counts: side tracks
 * exclude oversteps before the sections take them in, and the sections are built before the first
 * overstep is added. A failed coordinate or passport ends the work with false, while absent
 * oversteps or side tracks do not stop it.
 */
#include "uilib/htmlexport/KmScoreSheet.h"

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/htmlexport/VHtmlExport.h"

bool PrepareKmScoreSheet(VHtmlExport& page, const VFileName& ride, const boost::shared_ptr<VIBDatabase>& database,
                         VKmScoreSheet& sheet)
{
    if (!page.Open(ride) || !page.LoadRequired(PRM_ABS_COORD, L"Не загружена абсолютная координата"))
        return false;
    // Without oversteps every kilometre is scored as one without faults.
    page.LoadOptional(PRM_OVRS3, L"В файле отсутствуют отступления");
    page.LoadOptional(PRM_SIDEWAYS, L"Не загружены боковые пути");
    if (!page.LoadAprinfo(VAprinfoSource::MainWay, database, VAprinfoException::End))
        return false;

    VDataSet& data = page.GetData();
    const VOverstepCorrectionList& oversteps = data.GetOverstepCorrectionList();
    data.GetSidewayList().ExcludeOversteps(oversteps.GetEntries(), data.GetAbsCoord());
    sheet.instruction = oversteps.GetInstruction();
    // The optional stays empty until this point, so a caller may dereference sections only after a
    // true result.
    sheet.sections.emplace(data.GetAprinfo(), sheet.instruction);
    sheet.sections->Build(data.GetAbsCoord(), data.GetAprinfo(), data.GetSidewayList());
    // A measured record behind a correction is superseded by its current version.
    for (const VOverstepAnalysisPtr& overstep : oversteps.GetEntries())
        if (overstep->GetNumberInRow() == 0)
            sheet.sections->AddOverstep(overstep);
    return true;
}
