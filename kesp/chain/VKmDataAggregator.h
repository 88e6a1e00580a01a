#pragma once

// The collecting point of the rated kilometre results: they are put into it and the chain's take operation drains
// it for the ride-control thread. Everything put is given out at once, in order.

#include <boost/shared_ptr.hpp>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/overstep/VKESPKmData.h"

class VKmDataAggregator
    : public VQueuedDataProcessor<boost::shared_ptr<VKESPKmData>, boost::shared_ptr<VKESPKmData>>
{
public:
    void Put(const boost::shared_ptr<VKESPKmData>& kmData) override { Emit(kmData); }
};
