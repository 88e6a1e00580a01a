/*
 * Fits a curve's zero line into the copy only where the ride's situation has no point of that line
 * within the run's range, and notes the span and end of each fit. Plan and level are checked and
 * noted apart, so one curve may be fitted for one and not for the other. The two queries read
 * these notes, so they answer for the runs built before them.
 */
#include "kesp/chain/VLookAheadZeroLines.h"

#include <algorithm>
#include <cmath>

#include "calclib/situation/VSituation.h"

namespace
{
zel::interval<double> RangeOf(const VFrameRun& run)
{
    // The coordinate may fall along the run, so the ends are ordered: a run from 1200 to 1150
    // gives the range 1150 to 1200.
    const double a = run.front()->absCoord;
    const double b = run.back()->absCoord;
    return zel::interval<double>(std::min(a, b), std::max(a, b), true, true);
}

bool Meet(const zel::interval<double>& a, const zel::interval<double>& b)
{
    // Touching ends count as meeting: 100 to 200 meets 200 to 300.
    return a.left <= b.right && b.left <= a.right;
}
} // namespace

void VLookAheadZeroLines::BuildPlanZeroLine(const VFrameRun& run, std::int32_t side, bool passport)
{
    // The emptiness test must come first, because RangeOf reads the run's first and last frames.
    if (run.empty() || ride.GetPlanZeroLineRef().CountPointsInRange(RangeOf(run)) > 0)
        return;
    copy.BuildPlanZeroLine(run, side, passport);
    planFitted.push_back(FittedOf(run));
}

void VLookAheadZeroLines::BuildLevelZeroLine(const VFrameRun& run, std::int32_t side, bool passport)
{
    if (run.empty() || ride.GetLevelZeroLineRef().CountPointsInRange(RangeOf(run)) > 0)
        return;
    copy.BuildLevelZeroLine(run, side, passport);
    levelFitted.push_back(FittedOf(run));
}

VLookAheadZeroLines::VFitted VLookAheadZeroLines::FittedOf(const VFrameRun& run)
{
    // The end is kept apart from the range because in a run of falling coordinates it is the lower
    // bound.
    return {RangeOf(run), run.back()->absCoord};
}

bool VLookAheadZeroLines::LevelFittedHere(const zel::interval<double>& range) const
{
    return std::any_of(levelFitted.begin(), levelFitted.end(),
                       [&](const VFitted& fitted) { return Meet(fitted.range, range); });
}

bool VLookAheadZeroLines::FittedUpTo(const zel::interval<double>& range, double last, double span) const
{
    // With last 1000 and span 50, a fit that ended at 960 counts and one that ended at 940 does
    // not.
    const auto near = [&](const VFitted& fitted)
    { return Meet(fitted.range, range) && std::fabs(last - fitted.end) <= span; };
    return std::any_of(planFitted.begin(), planFitted.end(), near) ||
           std::any_of(levelFitted.begin(), levelFitted.end(), near);
}
