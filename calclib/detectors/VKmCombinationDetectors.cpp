/*
 * Gathers oversteps that meet a rule and turns them into one combination overstep when their
 * amounts suffice. The base class runs the whole course: Put filters through Takes, while Flush
 * adds up the amounts, asks Enough and emits what Make builds. The derived classes supply only
 * these three answers. Nothing is judged before Flush, because the limits apply to the sum over
 * all held oversteps.
 */
#include "calclib/detectors/VKmCombinationDetectors.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <initializer_list>

#include "calclib/overstep/VGroupRestrictionOverstep.h"
#include "calclib/overstep/VW10Overstep.h"

namespace
{
// Above 60 and up to 140 km/h.
constexpr VSpeedBand K_BAND(VSpeed(60), false, VSpeed(140), true);
// Above 25 and up to 140 km/h.
constexpr VSpeedBand W10_BAND(VSpeed(25), false, VSpeed(140), true);

bool IsOneOf(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Pits of both rails, rich and distortion.
bool IsWaveCode(int code)
{
    return IsOneOf(code, {5, 6, 13, 14, 92, 11});
}
} // namespace

VKmCombinationDetector::VKmCombinationDetector(const wchar_t* className, const VOverstepSituation& situation)
    : VDetectorNode(className), situation(situation)
{
}

bool VKmCombinationDetector::SpeedIn(const VBasicOverstep& overstep, const VSpeedBand& band)
{
    // Both ends matter: with K_BAND a greatest speed of 60 fails, while 61 and 140 pass.
    return band.Contains(overstep.GetSpeeds().GetMaxSpeed());
}

void VKmCombinationDetector::Put(const VBasicOverstepPtr& overstep)
{
    if (!overstep)
        NULL_POINTER_ERROR;
    // An excluded overstep is dropped here, so it adds neither to the sum nor to the members of
    // the combination.
    if (!overstep->IsExcluded() && Takes(*overstep))
        held.push_back(overstep);
}

void VKmCombinationDetector::Flush()
{
    // This check cannot be left to Enough: the degree-3 rule answers yes even to a sum of 0, and
    // Make needs at least one member.
    if (held.empty())
        return;
    double amounts = 0;
    for (const VBasicOverstepPtr& overstep : held)
        amounts += overstep->GetAmount();
    // Amounts decide, not the number of oversteps: under the limit of 60, amounts 35 and 25 give
    // nothing, while 35 and 26 give one overstep over both.
    if (Enough(amounts))
        Emit(Make(held));
}

VK100OverstepDetector::VK100OverstepDetector(const VOverstepSituation& situation)
    : VKmCombinationDetector(L"VK100OverstepDetector", situation)
{
}

bool VK100OverstepDetector::Takes(const VBasicOverstep& overstep) const
{
    return overstep.GetDegree() == 2 && SpeedIn(overstep, K_BAND);
}

VBasicOverstepPtr VK100OverstepDetector::Make(const std::deque<VBasicOverstepPtr>& members) const
{
    return boost::make_shared<VK100Overstep>(members, situation);
}

VK60OverstepDetector::VK60OverstepDetector(const VOverstepSituation& situation)
    : VKmCombinationDetector(L"VK60OverstepDetector", situation)
{
}

bool VK60OverstepDetector::Takes(const VBasicOverstep& overstep) const
{
    return overstep.GetDegree() == 2 && IsWaveCode(overstep.GetTypeCode()) && SpeedIn(overstep, K_BAND);
}

VBasicOverstepPtr VK60OverstepDetector::Make(const std::deque<VBasicOverstepPtr>& members) const
{
    return boost::make_shared<VK60Overstep>(members, situation);
}

VW10OverstepDetector::VW10OverstepDetector(const VOverstepSituation& situation)
    : VKmCombinationDetector(L"VW10OverstepDetector", situation)
{
}

bool VW10OverstepDetector::Takes(const VBasicOverstep& overstep) const
{
    return IsOneOf(overstep.GetTypeCode(), {1, 2}) && overstep.GetDegree() == 3 && SpeedIn(overstep, W10_BAND);
}

VBasicOverstepPtr VW10OverstepDetector::Make(const std::deque<VBasicOverstepPtr>& members) const
{
    return boost::make_shared<VW10Overstep>(members, situation);
}

VD3OverstepDetector::VD3OverstepDetector(const VOverstepSituation& situation)
    : VKmCombinationDetector(L"VD3OverstepDetector", situation)
{
}

bool VD3OverstepDetector::Takes(const VBasicOverstep& overstep) const
{
    const int code = overstep.GetTypeCode();
    // No speed band is tested, so an overstep without a set speed counts here too.
    return overstep.GetDegree() == 3 && (IsWaveCode(code) || code == 9);
}

VBasicOverstepPtr VD3OverstepDetector::Make(const std::deque<VBasicOverstepPtr>& members) const
{
    return boost::make_shared<VD3Overstep>(members, situation);
}
