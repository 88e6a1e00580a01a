/*
 * Builds the two oversteps found on a run of curve frames: the level ramp, which lowers the speed
 * of its own category, and the mismatch, which only reports. Both constructors place the overstep,
 * take speeds and value, attach the situation, and finish with comments and exclusions.
 */
#include "calclib/overstep/VTapOverstep.h"

#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/norms/TapNorms.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
// km/h that one restriction step takes off the category's speed.
constexpr std::int32_t TAP_STEP = 5;

double Round2(double x)
{
    return RoundToDigits(x, 2);
}
} // namespace

bool VTapCondition::Test(double value, double) const
{
    // The sign is dropped, and a ramp exactly at the norm still passes.
    return std::fabs(value) > FindTapNorm(category, speed);
}

bool VTapMismatchCondition::Test(double value, double length) const
{
    return std::fabs(value) > 0.2 && length > 20;
}

VTapOverstep::VTapOverstep(const VAnpFrameRun& run, VSpeedCategory tapCategory, const VOverstepSituation& situation)
    : category(tapCategory)
{
    kind = TAP_TYPE;
    degree = 0;
    PlaceOnFrameRun(run, situation);
    const VAnpFramePoint p = run.GetMaxTap(category);
    // The speeds are those at the steepest point, so that point must be found first.
    speeds = VAnpFrameRun::GetSpeedsForTap(p.coord, situation);
    // The loop below tests this rounded value: 1.204 becomes 1.2 and does not break a norm of 1.2.
    value = maxValue = minValue = Round2(std::fabs(p.value));
    // Rounded up to whole metres, so 12.1 becomes 13.
    length = std::ceil(std::fabs(end - start));
    restrictionSpeeds = speeds;
    AttachSituation(situation);
    // The norm is looked up again for each lowered speed, and the other categories keep theirs.
    // The test against 0 ends the loop when no speed satisfies the norm.
    while (IsSpeedAbove(restrictionSpeeds.GetSpeed(category), 0) &&
           VTapCondition(category, restrictionSpeeds.GetSpeed(category)).Test(value, length))
        restrictionSpeeds.ReduceCategory(category, TAP_STEP);
    if (!HasRestriction())
        AddComment(SpeedCategoryText(category));
    CommentSubgradeDeformation();
    ExcludeOnHardwareFailure(run);
}

std::wstring VTapOverstep::GetValueText() const
{
    return OverstepTwoDecimalsText(value);
}

std::wstring VTapOverstep::GetLengthText() const
{
    return std::wstring();
}

VTapMismatchOverstep::VTapMismatchOverstep(const VAnpFrameRun& run, VSpeedCategory tapCategory,
                                           const VOverstepSituation& situation)
    : category(tapCategory)
{
    kind = TAP_MISMATCH_TYPE;
    degree = 0;
    PlaceOnFrameRun(run, situation);
    speeds = run.GetSpeedTableOverSpan(situation);
    // Kept unrounded, unlike the ramp value; two decimals appear only in the text.
    value = maxValue = minValue = run.GetTapMismatch(category, situation);
    length = std::ceil(std::fabs(end - start));
    restrictionSpeeds = speeds;
    AttachSituation(situation);
    AddComment(SpeedCategoryText(category));
    CommentSubgradeDeformation();
    ExcludeOnHardwareFailure(run);
    if (onSwitch)
    {
        Exclude(L"Стрелка или уравнительный прибор");
        AddComment(L"стр.");
    }
}

std::wstring VTapMismatchOverstep::GetValueText() const
{
    return OverstepTwoDecimalsText(value);
}
