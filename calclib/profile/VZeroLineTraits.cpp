/*
 * Supplies the neutral behaviour of the zero-line policies: the base class changes no points,
 * gives no warning and returns fixed fit limits. The plan and level overrides here pass their
 * arguments straight on to the base class and so share its results. The exception is the level
 * transition weight, which comes from a developer option.
 */
#include "calclib/profile/VZeroLineTraits.h"

#include "baselib/settings/DeveloperSettings.h"

bool VZeroLineTraits::Clean(VPointList&, const VPointList&, const VSpeeds&, bool) const
{
    return false;
}

// Returning false tells a caller that reduces until nothing changes to stop at once.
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

// This limit and the three that follow equal the defaults held by VZeroLineFitCost, so a change in
// one place needs the same change in the other.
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

bool VZeroLineTraitsPlan::Clean(VPointList& points, const VPointList& directions, const VSpeeds& speeds,
                                bool passport) const
{
    return VZeroLineTraits::Clean(points, directions, speeds, passport);
}

bool VZeroLineTraitsPlan::Reduce(VPointList& points, const VPointList& curvature, const VSpeeds& speeds,
                                 const VPointList& reference, bool flag) const
{
    return VZeroLineTraits::Reduce(points, curvature, speeds, reference, flag);
}

bool VZeroLineTraitsPlan::CheckDeviation(const VPointList& points, const VPointList& series) const
{
    return VZeroLineTraits::CheckDeviation(points, series);
}

bool VZeroLineTraitsLevel::Clean(VPointList& points, const VPointList& directions, const VSpeeds& speeds,
                                 bool passport) const
{
    return VZeroLineTraits::Clean(points, directions, speeds, passport);
}

bool VZeroLineTraitsLevel::Reduce(VPointList& points, const VPointList& curvature, const VSpeeds& speeds,
                                  const VPointList& reference, bool flag) const
{
    return VZeroLineTraits::Reduce(points, curvature, speeds, reference, flag);
}

double VZeroLineTraitsLevel::GetTransitionWeight() const
{
    // Read on each call and not stored in the object.
    return LEVEL_TRANSITION_SKO_WEIGHT::Instance().GetValue();
}
