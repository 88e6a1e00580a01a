// The moving means of the data set: MID_LEVEL, MID_CURV, MID_WIDTH, MID_RICH_LEFT, MID_RICH_RIGHT and
// MID_CURV_FROM_KURS over MEAN_PARAMETER_BASE metres, and the AWMA means of the curvature and the level.

#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/signal/VWindowStatistics.h"

bool VDataSet::LoadMovingMean(std::int32_t code, std::int32_t source, bool& keepText)
{
    VParameter& result = GetParameter(code);
    // A mean that is there is not computed again.
    if (result.loaded)
        return true;
    const bool awma =
        code == PRM_AWMA_CURV || code == PRM_AWMA_LEVEL || code == PRM_AWMA_CURV_LOW || code == PRM_AWMA_LEVEL_LOW;
    if (!Load(source) || (awma && !Load(PRM_APRINFO)))
    {
        keepText = true;
        return false;
    }
    VParameter& values = GetParameter(source);
    result.Create(values.GetCount(), 0, 0.0f);
    if (awma && IsInstruction436())
    {
        // The top speed of every train category for the AWMA codes, the passenger and freight speed for the LOW ones.
        const VMainSpeedKind kind = code == PRM_AWMA_CURV || code == PRM_AWMA_LEVEL ? VMainSpeedKind::AllCategories
                                                                                    : VMainSpeedKind::PassengerFreight;
        const VAprinfo& passport = aprinfo;
        VWindowStatistics::CalcMeanOnAnpBase(
            values, result, absCoord, [&passport, kind](double x) { return passport.GetSpeeds(x).GetMainSpeed(kind); });
    }
    else
        VWindowStatistics::CalcMean(values, MEAN_PARAMETER_BASE::Instance().GetValue(), result, absCoord);
    result.ResetCaches();
    return true;
}
