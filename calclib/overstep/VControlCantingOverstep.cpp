/*
 * Builds the record of a slope check over one stretch of one rail. The shared base constructor
 * does all the work, and the two derived classes differ in the pair of type codes they pass to it.
 * Comment, length and speed texts are returned empty, so the slope text carries the result.
 */
#include "calclib/overstep/VControlCantingOverstep.h"

#include <algorithm>
#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/overstep/VCantingOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"

VControlSlopeOverstep::VControlSlopeOverstep(double from, double to, std::int32_t rail, double slope,
                                             std::uint32_t leftKind, std::uint32_t rightKind,
                                             const VOverstepSituation& situation)
{
    start = from;
    end = to;
    // Taking the larger end makes the direction of from and to irrelevant: 1200 to 1250 and 1250
    // to 1200 both give 1249. The next line reads coord, so it must follow.
    coord = std::max(start, end) - 1;
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    side = rail;
    // A stretch from 1200.0 to 1200.3 rounds to 0 and is raised to 1.
    length = std::max(1.0, RoundHalfUp(std::fabs(end - start)));
    kind = rail == -1 ? leftKind : rightKind;
    degree = 0;
    value = slope;
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
}

int VControlSlopeOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_CONTROL_CANTING;
}

std::wstring VControlSlopeOverstep::GetCommentText() const
{
    return std::wstring();
}

std::wstring VControlSlopeOverstep::GetValueText() const
{
    return SlopeValueText(value);
}

std::wstring VControlSlopeOverstep::GetLengthText() const
{
    return std::wstring();
}

std::wstring VControlSlopeOverstep::GetRestrictionSpeedsText() const
{
    return std::wstring();
}

VControlCantingOverstep::VControlCantingOverstep(double from, double to, std::int32_t rail, double slope,
                                                 const VOverstepSituation& situation)
    : VControlSlopeOverstep(from, to, rail, slope, CONTROL_CANTING_LEFT_TYPE, CONTROL_CANTING_RIGHT_TYPE, situation)
{
}

VControlNPKOverstep::VControlNPKOverstep(double from, double to, std::int32_t rail, double slope,
                                         const VOverstepSituation& situation)
    : VControlSlopeOverstep(from, to, rail, slope, CONTROL_NPK_LEFT_TYPE, CONTROL_NPK_RIGHT_TYPE, situation)
{
}
