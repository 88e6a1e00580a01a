/*
 * Builds the unbalanced-acceleration oversteps of curves and works out the speed to which each one
 * restricts traffic. The measuring constructors place the overstep, compute its value and test it
 * against a limit; when the limit is broken they lower one category of restrictionSpeeds step by
 * step, recalculating from the frame run until the acceleration fits or the speed is used up. The
 * old-rule types have fixed limits, while the average and horizontal types take norms by category
 * and radius. The group type measures nothing and draws its place, value and restriction from its
 * members.
 */
#include "calclib/overstep/VAnpOverstep.h"

#include <cmath>
#include <stdexcept>

#include "calclib/norms/AnpNorms.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
// km/h that one restriction step takes off the category's speed.
constexpr std::int32_t ANP_STEP = 5;
constexpr VSpeedCategory TALGO_CATEGORY = 10;

double Round2(double x)
{
    return RoundToDigits(x, 2);
}

// The reduction loops ask this first, so a category whose acceleration never fits stops at zero
// speed instead of looping on.
bool AboveZero(VSpeed speed)
{
    return IsSpeedAbove(speed, 0);
}

std::wstring TwoDecimals(double x)
{
    return OverstepTwoDecimalsText(x);
}
} // namespace

bool VAnpConditionOld::Test(double value, double length) const
{
    return std::fabs(value) > 0.7 && std::fabs(length) > 20;
}

bool VAnpConditionTalgo::Test(double value, double length) const
{
    return std::fabs(value) > 1 && std::fabs(length) > 20;
}

bool VAnpAverageCondition::Test(double value, double) const
{
    return std::fabs(value) > GetAnpNorm(category, radius);
}

bool VAnpCloseToUnsafeCondition::Test(double value, double) const
{
    return std::fabs(value) > FindAnpCloseToUnsafeNorm(category, radius);
}

bool VAnpHorizontalCondition::Test(double value, double) const
{
    return std::fabs(value) > GetAnpNormWithMargin(category, radius);
}

VAnpOverstepOld::VAnpOverstepOld(const VAnpFrameRun& run, const VOverstepSituation& situation)
    : VAnpOverstepOld(run, 0, 0.7, situation)
{
}

VAnpOverstepOld::VAnpOverstepOld(const VAnpFrameRun& run, VSpeedCategory category, double limit,
                                 const VOverstepSituation& situation)
{
    kind = ANP_OLD_TYPE;
    degree = 0;
    const VAnpFramePoint p = run.GetMaxAnp(category, situation);
    // The coordinate is that of the peak acceleration, while TakeRunRecords below supplies
    // position and time from the middle record. PlaceOnFrameRun would overwrite the peak
    // coordinate, so it is not used here.
    start = end = coord = p.coord;
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    speeds = situation.GetSpeeds(RoundHalfUp(coord));
    TakeRunRecords(run);
    value = maxValue = minValue = Round2(std::fabs(p.value));
    // Rounding down works with the strict bound of 20 m: a run of 20.9 m has length 20 and gets no
    // restriction.
    length = std::floor(std::fabs(run.GetFirst().GetCoord() - run.GetLast().GetCoord()));
    restrictionSpeeds = speeds;
    // The category picks the condition here, but the loop compares with limit, so the two must be
    // passed as a pair: TALGO_CATEGORY with 1, other categories with 0.7.
    const auto breaks = [&](double v) {
        return category == TALGO_CATEGORY ? VAnpConditionTalgo().Test(v, length) : VAnpConditionOld().Test(v, length);
    };
    // Each pass recalculates the peak with the whole run at one speed. With a limit of 0.7, if 80
    // km/h gives 0.78 and 75 km/h gives 0.68, one step is taken and the restriction is 75.
    if (speeds.HasSpeed(category) && breaks(value))
        while (AboveZero(restrictionSpeeds.GetSpeed(category)) &&
               Round2(std::fabs(run.GetMaxAnpAtSpeed(category, restrictionSpeeds.GetSpeed(category)).value)) >
                   limit &&
               length > 20)
            restrictionSpeeds.ReduceCategory(category, ANP_STEP);
    if (!HasRestriction())
        AddComment(L"?");
    // No situation is attached to an old-rule overstep, but it records how the car ran.
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
}

VAnpOverstepTalgo::VAnpOverstepTalgo(const VAnpFrameRun& run, const VOverstepSituation& situation)
    : VAnpOverstepOld(run, TALGO_CATEGORY, 1, situation)
{
}

VAnpAverageOverstep::VAnpAverageOverstep(const VAnpFrameRun& run, VSpeedCategory anpCategory,
                                         const VOverstepSituation& situation)
    : category(anpCategory)
{
    kind = ANP_AVERAGE_TYPE;
    degree = 0;
    PlaceOnFrameRun(run, situation);
    speeds = run.GetSpeedsOverSpan(situation);
    value = run.GetMeanAnp(category, situation);
    maxValue = minValue = 0;
    length = std::ceil(std::fabs(end - start));
    restrictionSpeeds = speeds;
    AttachSituation(situation);
    norma = GetAnpNorm(category, bpdRadius);
    // A switch curve with a radius under 350 m and a run under 30 m gets neither a restriction nor
    // the close-to-unsafe mark, though its value and norm are still stored.
    const bool shortSwitchCurve = onSwitch && run.GetRadius(situation) < 350 && run.GetRunLength() < 30;
    if (!shortSwitchCurve && speeds.HasSpeed(category))
    {
        const VAnpAverageCondition condition(category, bpdRadius);
        if (condition.Test(value, length))
        {
            // The trial speed only caps each record's own speed, so records permitted less keep
            // their contribution as the category is lowered. The loop starts from the lowest speed
            // over the span, so the mean may already fit before the first step.
            while (AboveZero(restrictionSpeeds.GetSpeed(category)) &&
                   condition.Test(
                       Round2(std::fabs(run.GetMeanAnpAtSpeed(category, restrictionSpeeds.GetSpeed(category),
                                                              situation))),
                       length))
                restrictionSpeeds.ReduceCategory(category, ANP_STEP);
            // The overstep moves from the middle of the run to the median of the places permitted
            // more than the restriction, where trains would have to slow down; wayCoord must then
            // be derived again.
            coord = run.GetMedianCoordAbove(category, restrictionSpeeds.GetSpeed(category), situation);
            wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
        }
        else if (VAnpCloseToUnsafeCondition(category, bpdRadius).Test(value, length))
            MarkCloseToUnsafe(true);
    }
    if (!HasRestriction())
        AddComment(SpeedCategoryText(category));
    CommentSubgradeDeformation();
    ExcludeOnHardwareFailure(run);
}

std::wstring VAnpAverageOverstep::GetValueText() const
{
    return TwoDecimals(value);
}

std::wstring VAnpAverageOverstep::GetLengthText() const
{
    return std::wstring();
}

VAnpHorizontalOverstep::VAnpHorizontalOverstep(const VExcess& excess, const VAnpFrameRun& run,
                                               VSpeedCategory anpCategory, const VOverstepSituation& situation)
    : category(anpCategory)
{
    kind = ANP_HORIZONTAL_TYPE;
    PlaceOnPoints(excess.points, situation);
    pprKadrCode = pprFileCode = 0;
    // The right-hand side reads the maxValue left by PlaceOnPoints, so this has to follow that
    // call; afterwards all three fields hold the same rounded value.
    value = maxValue = minValue = Round2(maxValue);
    length = std::ceil(std::fabs(end - start));
    const double c = GetCoord();
    restrictionSpeeds = speeds;
    AttachSituation(situation);
    norma = GetAnpNormWithMargin(category, bpdRadius);
    if (speeds.HasSpeed(category) &&
        VAnpHorizontalCondition(category, situation.GetPlanZeroLineRadius(c)).Test(value, length))
    {
        const double limit = GetAnpNormWithMargin(category, situation.GetPlanRadius(c));
        // The search is confined to the span of the excess, so a higher peak elsewhere in the run
        // does not deepen the restriction.
        const zel::interval<double> span(std::min(start, end), std::max(start, end), true, true);
        while (AboveZero(restrictionSpeeds.GetSpeed(category)) &&
               Round2(std::fabs(run.GetMaxAnpInRange(category, restrictionSpeeds.GetSpeed(category), span).value)) >
                   limit)
            restrictionSpeeds.ReduceCategory(category, ANP_STEP);
    }
    if (!HasRestriction())
        AddComment(SpeedCategoryText(category));
    CommentSubgradeDeformation();
}

std::wstring VAnpHorizontalOverstep::GetValueText() const
{
    return TwoDecimals(value);
}

VAnpAverageGroupOverstep::VAnpAverageGroupOverstep(const std::vector<VBasicOverstepPtr>& groupMembers,
                                                   const VOverstepSituation& situation)
    : members(groupMembers)
{
    if (members.empty())
        throw std::out_of_range("an average group needs at least one member");
    kind = ANP_AVERAGE_GROUP_TYPE;
    degree = 0;
    const VBasicOverstep* representative = members.front().get();
    // The member with the greatest coordinate lends the group its place and value, and the earlier
    // one stays on a tie: for 120, 150, 150 it is the second member.
    for (const VBasicOverstepPtr& member : members)
        if (member->GetCoord() > representative->GetCoord())
            representative = member.get();
    const VBasicOverstep& first = *members.front();
    const VBasicOverstep& last = *members.back();
    // The span follows the order of the list, not sorted coordinates, so start may exceed end and
    // the length is an absolute difference.
    start = first.GetCoord();
    end = last.GetCoord();
    dpp = representative->GetDpp();
    pprKadrCode = representative->GetPprKadrCode();
    pprFileCode = representative->GetPprFileCode();
    position = VOverstepPosition{representative->GetLatitude(), representative->GetLongitude(),
                                 representative->GetAltitude(), 0};
    startDpp = first.GetDpp();
    startPosition = VOverstepPosition{first.GetLatitude(), first.GetLongitude(), first.GetAltitude(), 0};
    endDpp = last.GetDpp();
    endPosition = VOverstepPosition{last.GetLatitude(), last.GetLongitude(), last.GetAltitude(), 0};
    coord = representative->GetCoord();
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    maxValue = minValue = 0;
    value = representative->GetValue();
    length = std::fabs(start - end);
}

int VAnpAverageGroupOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

bool VAnpAverageGroupOverstep::HasRestriction() const
{
    // A restriction on a member of another type does not count for the group.
    for (const VBasicOverstepPtr& member : members)
        if (member->IsType(ANP_AVERAGE_TYPE) && member->HasRestriction())
            return true;
    return false;
}

int VAnpAverageGroupOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    // The 50 points are charged once for the group, however many members carry a restriction.
    return HasRestriction() ? 50 : 0;
}

std::wstring VAnpAverageGroupOverstep::GetDegreeText() const
{
    return std::wstring();
}

std::wstring VAnpAverageGroupOverstep::GetValueText() const
{
    return std::wstring();
}

std::wstring VAnpAverageGroupOverstep::GetLengthText() const
{
    return std::wstring();
}
