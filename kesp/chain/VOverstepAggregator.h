#pragma once

// A collecting point of the chain: the detectors' oversteps (or the express oversteps) are put into it and the chain's
// take operations drain it for the ride-control thread. Everything put is given out at once, in order.

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/overstep/VBasicOverstep.h"

class VOverstepAggregator : public VQueuedDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    VOverstepAggregator() = default;
    // Oversteps never taken are reported in the program log.
    ~VOverstepAggregator() override;
    VOverstepAggregator(const VOverstepAggregator&) = delete;
    VOverstepAggregator& operator=(const VOverstepAggregator&) = delete;

    void Put(const VBasicOverstepPtr& overstep) override { Emit(overstep); }
};
