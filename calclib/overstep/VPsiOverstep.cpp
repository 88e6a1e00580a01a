/*
 * Rates the size of a psi value for one speed category and lowers that category's speed in steps
 * until the value recomputed from the frame run for the lower speed is acceptable. The older rule
 * uses fixed limits on value and length over the whole run, the newer one a norm per category
 * within the found excess. The run is consulted only during construction; the results stay in the
 * overstep's fields.
 */
#include "calclib/overstep/VPsiOverstep.h"

#include <algorithm>
#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/norms/TablelessNorms.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
// km/h that one restriction step takes off the category's speed.
constexpr std::int32_t PSI_STEP = 5;
constexpr VSpeedCategory TALGO_CATEGORY = 10;

double Round2(double x)
{
    return RoundToDigits(x, 2);
}
} // namespace

bool VPsiCondition::Test(double value, double) const
{
    // The sign is ignored and the norm itself is still allowed.
    return std::fabs(value) > GetPsiNorm(category);
}

bool VPsiConditionOld::Test(double value, double length) const
{
    // Both limits are strict: 0.61 over 21 m holds, 0.6 over 21 m or 0.61 over 20 m does not.
    return std::fabs(value) > 0.6 && std::fabs(length) > 20;
}

bool VPsiConditionTalgo::Test(double value, double length) const
{
    return VPsiConditionOld().Test(value, length);
}

VPsiOverstepOld::VPsiOverstepOld(const VAnpFrameRun& run, const VOverstepSituation& situation)
    : VPsiOverstepOld(run, 0, situation)
{
}

VPsiOverstepOld::VPsiOverstepOld(const VAnpFrameRun& run, VSpeedCategory category, const VOverstepSituation& situation)
{
    kind = PSI_TYPE;
    degree = 0;
    PlaceOnFrameRun(run, situation);
    speeds = situation.GetSpeeds(RoundHalfUp(coord));
    const VAnpFramePoint p = run.GetMaxPsi(category, situation);
    maxValue = minValue = std::fabs(p.value);
    // The rule sees two decimals: 0.604 becomes 0.6 and passes, 0.606 becomes 0.61 and counts as
    // above.
    value = Round2(std::fabs(p.value));
    length = std::ceil(std::fabs(end - start));
    restrictionSpeeds = speeds;
    const auto breaks = [&](double v)
    { return category == TALGO_CATEGORY ? VPsiConditionTalgo().Test(v, length) : VPsiConditionOld().Test(v, length); };
    // Each pass recomputes the peak for the lowered speed, for example 140, 135, 130. The length
    // stays fixed, so a run of 20 m or less is never restricted.
    while (IsSpeedAbove(restrictionSpeeds.GetMaxSpeed(), 0) &&
           breaks(Round2(std::fabs(run.GetMaxPsiAtSpeed(category, restrictionSpeeds.GetSpeed(category)).value))))
        restrictionSpeeds.ReduceCategory(category, PSI_STEP);
    // No situation is attached to an old-rule overstep, but it records how the car ran.
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
}

std::wstring VPsiOverstepOld::GetLengthText() const
{
    return std::wstring();
}

VPsiOverstepTalgo::VPsiOverstepTalgo(const VAnpFrameRun& run, const VOverstepSituation& situation)
    : VPsiOverstepOld(run, TALGO_CATEGORY, situation)
{
}

VPsiOverstep::VPsiOverstep(const VExcess& excess, const VAnpFrameRun& run, VSpeedCategory psiCategory,
                           const VOverstepSituation& situation)
    : category(psiCategory)
{
    kind = PSI_TYPE;
    PlaceOnPoints(excess.points, situation);
    pprKadrCode = pprFileCode = 0;
    // The right-hand maxValue is the one in place after PlaceOnPoints; it is rounded before all
    // three fields are overwritten.
    value = maxValue = minValue = Round2(maxValue);
    length = std::ceil(std::fabs(end - start));
    restrictionSpeeds = speeds;
    AttachSituation(situation);
    const double norm = GetPsiNorm(category);
    // A category without a set speed has nothing to lower and skips the loop.
    if (speeds.HasSpeed(category) && VPsiCondition(category).Test(value, length))
    {
        // Start and end may come in either order, while the range needs its lower end first. It
        // confines the recomputed peak to this excess, so a higher one elsewhere in the run has no
        // effect.
        const zel::interval<double> span(std::min(start, end), std::max(start, end), true, true);
        while (IsSpeedAbove(restrictionSpeeds.GetSpeed(category), 0) &&
               Round2(std::fabs(run.GetMaxPsiInRange(category, restrictionSpeeds.GetSpeed(category), span).value)) >
                   norm)
            restrictionSpeeds.ReduceCategory(category, PSI_STEP);
    }
    // Has to follow the loop: the category is named only when no restriction came out of it.
    if (!HasRestriction())
        AddComment(SpeedCategoryText(category));
    CommentSubgradeDeformation();
}

std::wstring VPsiOverstep::GetValueText() const
{
    return OverstepTwoDecimalsText(value);
}

std::wstring VPsiOverstep::GetLengthText() const
{
    return std::wstring();
}

std::wstring VPsiOverstep::GetNoteText() const
{
    return std::wstring();
}
