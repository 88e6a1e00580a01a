#include "calclib/profile/VZeroLineTraits.h"

#include "baselib/settings/DeveloperSettings.h"

bool VZeroLineTraits::Clean(VPointList&, const VPointList&, const VSpeeds&, bool) const
{
    return false;
}

bool VZeroLineTraits::Reduce(VPointList&, const VPointList&, const VSpeeds&, const VPointList&, bool) const
{
    return false;
}

bool VZeroLineTraits::CheckDeviation(const VPointList&, const VPointList&) const
{
    return false;
}

double VZeroLineTraits::GetTransitionWeight() const
{
    return 1.0;
}

double VZeroLineTraits::GetMinRampSlope() const
{
    return 0.005;
}

double VZeroLineTraits::GetMaxRampSlope() const
{
    return 50.0;
}

double VZeroLineTraits::GetMinRampLength() const
{
    return 10.0;
}

double VZeroLineTraits::GetMinFlatLength() const
{
    return 10.0;
}

VZeroLineTraitsPlan::VZeroLineTraitsPlan(bool rich) : rich(rich) {}

double VZeroLineTraitsLevel::GetTransitionWeight() const
{
    return LEVEL_TRANSITION_SKO_WEIGHT::Instance().GetValue();
}
