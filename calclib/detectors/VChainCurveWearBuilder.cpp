/*
 * Feeds a curve's frames in order into a single frame run and returns the wear oversteps it finds,
 * or an empty result without frames.
 */
#include "calclib/detectors/VChainCurveWearBuilder.h"

#include "calclib/detectors/VCurveFrameCalc.h"
#include "calclib/detectors/VRideDetectorSituation.h"

VCurveWearOversteps VChainCurveWearBuilder::GetWearOversteps(const std::deque<VKespParameterPtr>& frames,
                                                             const VSituation& situation) const
{
    VCurveFrameCalc run;
    for (const VKespParameterPtr& frame : frames)
        run.Add(*frame);
    if (run.IsEmpty())
        return {};
    // One adapter over the situation serves as both arguments of the call.
    const VRideDetectorSituation ride(situation);
    return run.GetWearOversteps(ride, ride);
}

void InstallChainCurveWearBuilder()
{
    SetCurveWearOverstepBuilder(std::make_shared<VChainCurveWearBuilder>());
}
