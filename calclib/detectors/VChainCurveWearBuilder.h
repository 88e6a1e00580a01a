#pragma once

// The wear oversteps of a marked curve as the detector chain finds them: the curve's frames go through the
// curve frame run and its wear checks on the ride's track situation. Installed for the process with
// InstallChainCurveWearBuilder, so that curves of a data set read the same oversteps the chain writes.

#include "calclib/situation/VCurveWearOverstepBuilder.h"

class VChainCurveWearBuilder : public VCurveWearOverstepBuilder
{
public:
    VCurveWearOversteps GetWearOversteps(const std::deque<VKespParameterPtr>& frames,
                                         const VSituation& situation) const override;
};

void InstallChainCurveWearBuilder();
