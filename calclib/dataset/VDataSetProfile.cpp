/*
 * Passes the source signals to the profile parameter's own Build and returns its result.
 */
#include "calclib/dataset/VDataSet.h"

#include "c4flib/paramdesc/parameters.h"
#include "calclib/profile/VProfile.h"

bool VDataSet::LoadProfile(const VParameter& gradient, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                           const VDoubleParameter& gpsAltitude, const VParameter& pitch, const VParameter& level,
                           double directionFactor)
{
    // The cast is unchecked, so the parameter held under this code must be a VProfile.
    auto& profile = static_cast<VProfile&>(GetParameter(PRM_PROFILE));
    return profile.Build(gradient, coords, aprinfo, gpsAltitude, pitch, level, directionFactor);
}
