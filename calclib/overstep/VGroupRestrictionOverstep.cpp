/*
 * Computes the speed restriction that a list of oversteps within a stretch causes as a whole. The
 * base constructor checks and copies the members, takes place and length from the first and the
 * last, and starts restrictionSpeeds at the speeds of the range. Each derived constructor then
 * steps that set down under its own condition and calls Finish last. VK100Overstep and
 * VK60Overstep look at the greatest speed alone, while VD3Overstep weighs the members' amounts
 * again at each set it tests.
 */
#include "calclib/overstep/VGroupRestrictionOverstep.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "baselib/numeric/NumericFunctions.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VLevelOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"

namespace
{
// km/h: К100 and К60 lower the restriction to the first step at or below it; 3Ст counts against the larger sum
// above it.
constexpr std::int32_t GROUP_SPEED_LIMIT = 60;
// Both sums are inclusive: at 80 km/h a sum of 6 still lowers the speed and 5 does not, while at
// 60 a sum of 3 is enough.
constexpr int D3_SUM_ABOVE_LIMIT = 6;
constexpr int D3_SUM_AT_LIMIT = 3;

// The member is of degree 3 or 4 at the speeds by the condition of its family.
bool IsOfDegreeThreeOrFour(const VBasicOverstep& member, const VSpeeds& speeds)
{
    const double v = member.GetValue();
    const double l = member.GetLength();
    // Level oversteps count here, and of the riches only RICH_TYPE does. A member with any other
    // code adds nothing to the sum of VD3Overstep.
    switch (member.GetTypeCode())
    {
    case PIT_LEFT_TYPE:
    case PIT_RIGHT_TYPE:
        return VPitCondition(3, speeds).Test(v, l) || VPitCondition(4, speeds).Test(v, l);
    case RICH_TYPE:
        return VRichCondition(3, speeds).Test(v, l) || VRichCondition(4, speeds).Test(v, l);
    case DISTORTION_TYPE:
        return VDistortionCondition(3, speeds).Test(v, l) || VDistortionCondition(4, speeds).Test(v, l);
    case LEVEL_TYPE:
        return VLevelCondition(3, speeds).Test(v, l) || VLevelCondition(4, speeds).Test(v, l);
    default:
        return false;
    }
}
} // namespace

VGroupRestrictionOverstep::VGroupRestrictionOverstep(const std::deque<VBasicOverstepPtr>& groupMembers,
                                                     std::uint32_t groupKind, const VOverstepSituation& situation)
    : members(groupMembers)
{
    // Null members are refused too, since the code below and the summing loops dereference the
    // pointers without a test.
    if (members.empty() || std::any_of(members.begin(), members.end(), [](const auto& m) { return !m; }))
        throw std::invalid_argument("a group restriction overstep needs at least one member");
    start = members.front()->GetCoord();
    end = members.back()->GetCoord();
    // Lies 1 m below the larger end whichever way the members run: ends 1040.9 and 1000.4 give
    // 1039.9. It must be set before GetCoord() serves the way coordinate.
    coord = std::max(start, end) - 1;
    wayCoord = situation.GetWayCoord(GetCoord());
    kind = groupKind;
    // Rounded down: those ends are 40.5 apart and give 40.
    length = std::floor(std::fabs(end - start));
    // The members may run towards falling coordinates, so the bounds are put in ascending order.
    speeds = situation.GetSpeedsInRange(zel::interval<double>(std::min(start, end), std::max(start, end), true, true));
    restrictionSpeeds = speeds;
}

void VGroupRestrictionOverstep::Finish(const VOverstepSituation& situation)
{
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
}

int VGroupRestrictionOverstep::GetGroup() const
{
    return OVERSTEP_GROUP_MAIN;
}

std::wstring VGroupRestrictionOverstep::GetAmountText() const
{
    // Members count whatever their degree: amounts 2, 1 and 3 give 6.
    double sum = 0;
    for (const VBasicOverstepPtr& member : members)
        sum += member->GetAmount();
    return OverstepWholeText(sum);
}

std::wstring VGroupRestrictionOverstep::GetPositionText() const
{
    return std::wstring();
}

std::wstring VGroupRestrictionOverstep::GetDegreeText() const
{
    return std::wstring();
}

std::wstring VGroupRestrictionOverstep::GetValueText() const
{
    return std::wstring();
}

std::wstring VGroupRestrictionOverstep::GetLengthText() const
{
    return std::wstring();
}

VK100Overstep::VK100Overstep(const std::deque<VBasicOverstepPtr>& groupMembers, const VOverstepSituation& situation)
    : VGroupRestrictionOverstep(groupMembers, K100_TYPE, situation)
{
    // A greatest speed of 60 already fails the test and leaves the restriction equal to speeds.
    StepDownWhile(restrictionSpeeds, [](const VSpeeds& s) { return IsSpeedAbove(s.GetMaxSpeed(), GROUP_SPEED_LIMIT); });
    Finish(situation);
}

VK60Overstep::VK60Overstep(const std::deque<VBasicOverstepPtr>& groupMembers, const VOverstepSituation& situation)
    : VGroupRestrictionOverstep(groupMembers, K60_TYPE, situation)
{
    // The rule is that of VK100Overstep; only the kind differs. GROUP_SPEED_LIMIT also serves
    // VD3Overstep, so changing it moves all three.
    StepDownWhile(restrictionSpeeds, [](const VSpeeds& s) { return IsSpeedAbove(s.GetMaxSpeed(), GROUP_SPEED_LIMIT); });
    Finish(situation);
}

VD3Overstep::VD3Overstep(const std::deque<VBasicOverstepPtr>& groupMembers, const VOverstepSituation& situation)
    : VGroupRestrictionOverstep(groupMembers, D3_TYPE, situation)
{
    StepDownWhile(restrictionSpeeds,
                  [this](const VSpeeds& s)
                  {
                      const VSpeed v = s.GetMaxSpeed();
                      // Ends the loop when no speed above 0 is left, even if the sum is still
                      // large enough.
                      if (!IsSpeedAbove(v, 0))
                          return false;
                      // Taken at the set under test, as a member may no longer be of degree 3 or 4
                      // at lower speeds. A sum of 4 ends the loop at 80 but keeps it going at 60.
                      const int sum = GetDegreeThreeSum(s);
                      return IsSpeedAbove(v, GROUP_SPEED_LIMIT) ? sum >= D3_SUM_ABOVE_LIMIT : sum >= D3_SUM_AT_LIMIT;
                  });
    Finish(situation);
}

// Adds amounts, not members: of amounts 2, 1 and 3 with the second member below degree 3, the sum
// is 5.
int VD3Overstep::GetDegreeThreeSum(const VSpeeds& s) const
{
    int sum = 0;
    for (const VBasicOverstepPtr& member : members)
        if (IsOfDegreeThreeOrFour(*member, s))
            sum += member->GetAmount();
    return sum;
}
