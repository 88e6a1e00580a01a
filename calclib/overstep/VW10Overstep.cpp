/*
 * Lowers the speeds of a stretch until the gauge amounts of its members add up to no more than 10,
 * or the greatest speed is down to 25 or less. Each step judges every member afresh, because both
 * its degree and its amount depend on the speeds.
 */
#include "calclib/overstep/VW10Overstep.h"

#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/VNarrowOverstep.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/VWidenOverstep.h"

namespace
{
// km/h: the restriction goes no lower than the first step at or below it.
constexpr std::int32_t W10_SPEED_FLOOR = 25;
constexpr int W10_SUM_LIMIT = 10;

// The member's own amount at the speeds; a member that is not of the gauge classes gives its plain amount.
template <class Family> int AmountAtSpeeds(const VBasicOverstep& member, const VSpeeds& speeds)
{
    const auto* family = dynamic_cast<const Family*>(&member);
    return family != nullptr ? family->GetAmountAtSpeeds(speeds) : member.GetAmount();
}
} // namespace

VW10Overstep::VW10Overstep(const std::deque<VBasicOverstepPtr>& groupMembers, const VOverstepSituation& situation)
    : VGroupRestrictionOverstep(groupMembers, W10_TYPE, situation)
{
    // The floor is tested first, so no sum is taken once it is reached. A sum of 11 goes on
    // lowering, a sum of 10 stops.
    StepDownWhile(
        restrictionSpeeds, [&](const VSpeeds& s)
        { return IsSpeedAbove(s.GetMaxSpeed(), W10_SPEED_FLOOR) && GetGaugeSum(s, situation) > W10_SUM_LIMIT; });
    Finish(situation);
}

int VW10Overstep::GetGaugeSum(const VSpeeds& s, const VOverstepSituation& situation) const
{
    int sum = 0;
    for (const VBasicOverstepPtr& member : members)
    {
        const double c = member->GetCoord();
        const double v = member->GetValue();
        const double l = member->GetLength();
        const double radius = situation.GetPlanRadius(c);
        switch (member->GetTypeCode())
        {
        case WIDEN_TYPE:
        {
            const double gauge = situation.GetWidenNorm(c);
            const double wear = situation.GetCurveWearAllowance(c);
            // A member counts once if it is of degree 3 or 4 at these speeds, and drops out
            // otherwise. With amounts 6 and 5 the sum is 11; if the second falls below degree 3 at
            // the next step, at most the first is left.
            if (VWidenCondition(3, s, gauge, gauge, radius, wear).Test(v, l) ||
                VWidenCondition(4, s, gauge, gauge, radius, wear).Test(v, l))
                sum += AmountAtSpeeds<VWidenOverstep>(*member, s);
            break;
        }
        case NARROW_TYPE:
        {
            const double gauge = situation.GetNarrowNorm(c);
            const bool concrete = situation.HasConcreteSleeperGauge(c);
            if (VNarrowCondition(3, s, gauge, gauge, radius, concrete).Test(v, l) ||
                VNarrowCondition(4, s, gauge, gauge, radius, concrete).Test(v, l))
                sum += AmountAtSpeeds<VNarrowOverstep>(*member, s);
            break;
        }
        // A member of another type adds nothing to the sum, and it does not stop the count.
        default:
            break;
        }
    }
    return sum;
}
