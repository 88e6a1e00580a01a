#include "kesp/chain/VLookAheadZeroLines.h"

#include <algorithm>

#include "calclib/situation/VSituation.h"

namespace
{
zel::interval<double> RangeOf(const VFrameRun& run)
{
    const double a = run.front()->absCoord;
    const double b = run.back()->absCoord;
    return zel::interval<double>(std::min(a, b), std::max(a, b), true, true);
}
} // namespace

void VLookAheadZeroLines::BuildPlanZeroLine(const VFrameRun& run, std::int32_t side, bool passport)
{
    if (!run.empty() && ride.GetPlanZeroLineRef().CountPointsInRange(RangeOf(run)) == 0)
        copy.BuildPlanZeroLine(run, side, passport);
}

void VLookAheadZeroLines::BuildLevelZeroLine(const VFrameRun& run, std::int32_t side, bool passport)
{
    if (run.empty() || ride.GetLevelZeroLineRef().CountPointsInRange(RangeOf(run)) > 0)
        return;
    copy.BuildLevelZeroLine(run, side, passport);
    levelFitted.push_back(RangeOf(run));
}

bool VLookAheadZeroLines::LevelFittedHere(const zel::interval<double>& range) const
{
    return std::any_of(levelFitted.begin(), levelFitted.end(),
                       [&](const zel::interval<double>& fitted)
                       { return fitted.left <= range.right && range.left <= fitted.right; });
}
