// The re-decoding of the repair area of the ride after the repair: its oversteps, kilometres and GRK tape images
// go into the area, the project's kilometre rows are refilled from its kilometres and the project page is written
// into its result folder.

#include "repair/estimate/VRepairEstimate.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VKESPKmData.h"
#include "grlib/sheets/SheetStageFactory.h"
#include "repair/estimate/RepairSettings.h"

namespace
{
// The curve oversteps count in the score and the rating of a kilometre of the repair.
bool RepairCurvesCount()
{
    return APPLY_CURVES_AT_REPAIR::Instance().GetValue();
}

std::int32_t GetRepairScore(const VKESPKmData& km)
{
    return km.GetPenaltySum(MainTypeCodes()) + (RepairCurvesCount() ? km.GetPenaltySum(CurveTypeCodes()) : 0);
}

std::int32_t GetRepairRating(const VKESPKmData& km)
{
    return RepairCurvesCount() ? km.GetKmRatingWithoutExtra() : km.GetMainRating();
}

VRepairKmEstimate MakeRepairKmEstimate(const VKESPKmData& km)
{
    VRepairKmEstimate row;
    row.km = km.km;
    // The restrictions of group 1 hold only when they name a speed for every category.
    const VSpeeds restrictions = km.GetRestrictionSpeedsOfGroup(1);
    const VSpeed restriction = restrictions.IsEmpty() ? VSpeed() : restrictions.GetMaxSpeed();
    row.permittedSpeed = CombineSpeedSets(km.speeds, VSpeeds(restriction)).GetMaxSpeed();
    row.degree2 = km.GetAmountBySetAndDegree(MainTypeCodes(), 2);
    row.degree3 = km.GetAmountBySetAndDegree(MainTypeCodes(), 3);
    row.degree4 = km.GetAmountBySetAndDegree(MainTypeCodes(), 4);
    row.points = GetRepairScore(km);
    row.grkEstimate = GetRepairRating(km);
    return row;
}
} // namespace

bool VRepairEstimate::RedecodeRepairArea(VRepairArea& area, const std::shared_ptr<VDataSet>& ride)
{
    const auto [first, end] = ProjectFrames(*ride);
    std::wstring resultFolder;
    std::wstring imageFolder;
    const bool ok = RedecodeRide(false, true, false, *ride, ride->GetAprinfo(), progress.get(), first, end,
                                 area.redecodedOversteps, area.redecodedKms, area.redecodedPictures, resultFolder,
                                 imageFolder, MakeSheetStageFactory());
    // The tape images stay until the estimate goes, whatever the re-decoding gave.
    recalcFolder.Reset(imageFolder);
    area.redecodingFolder = imageFolder;
    redecodingResultFolder = resultFolder;
    if (!ok)
        return false;
    // The kilometres stay with the estimate for its rows, which read their oversteps and frame views alone; their
    // frame records, 4 KB for every frame of the range, go now, before the speed search builds records of its own.
    for (const boost::shared_ptr<VKESPKmData>& km : area.redecodedKms)
        km->records.clear();

    project.kmEstimates.clear();
    for (const boost::shared_ptr<VKESPKmData>& km : area.redecodedKms)
        if (km->km >= project.section.start.km && km->km <= project.section.end.km)
            project.kmEstimates.push_back(MakeRepairKmEstimate(*km));

    // The page is a by-product: one that cannot be written is left out, the program log telling why.
    VTextFileWriter page;
    page << project.ToHtml(VHtmlFrame::Page);
    const std::wstring pagePath = VFileName(resultFolder, L"repair_project.html").GetFullName();
    std::wstring refusal;
    if (!page.SaveToFile(pagePath, VByteOrderMark::Written, &refusal))
        WriteLog(LogLevelWarn, L"Не удалось записать файл " + pagePath + L": " + refusal);
    return true;
}
