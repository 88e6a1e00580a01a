#pragma once

// A collecting point of the chain: the detectors' oversteps (or the express oversteps) are put into it and the
// chain's take operations drain it for the ride-control thread. Everything put is given out at once, in order.
// Named apart from the detectors' aggregator template, which the chain uses in the same translation unit.

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/overstep/VBasicOverstep.h"

class VKespOverstepAggregator : public VQueuedDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    VKespOverstepAggregator() = default;
    // Oversteps never taken are reported in the program log.
    ~VKespOverstepAggregator() override;
    VKespOverstepAggregator(const VKespOverstepAggregator&) = delete;
    VKespOverstepAggregator& operator=(const VKespOverstepAggregator&) = delete;

    void Put(const VBasicOverstepPtr& overstep) override { Emit(overstep); }
};
