#pragma once

// The end of the detector chain: every overstep of a ride, kept in coordinate order, each announced by a message
// as it arrives.

#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/detectors/VKespMessageData.h"

class VOverstepCollector : public VDataIn<VBasicOverstepPtr>,
                           public VQueuedDataProcessor<VKESPKmDataPtr, VKespMessageData>
{
public:
    VOverstepCollector() = default;

    // Oversteps of one coordinate stay in arrival order, so two runs over a ride give the same list.
    void Put(const VBasicOverstepPtr& overstep) override;
    // Every overstep of the kilometre, in its order.
    void Put(const VKESPKmDataPtr& kmData) override;

    // Ordered by GetCoord.
    std::vector<VBasicOverstepPtr> GetOversteps() const { return oversteps; }

private:
    std::vector<VBasicOverstepPtr> oversteps;
};
