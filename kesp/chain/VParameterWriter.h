#pragma once

// The chain node that stores the ride: every frame record passes through unchanged and goes into the ride
// directory, and so does every single overstep and every overstep of a kilometre result. Without a storage the
// node only passes the frames on.

#include <boost/shared_ptr.hpp>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/params/VKespParameter.h"

class VTempStorage;
using VKESPKmDataPtr = boost::shared_ptr<VKESPKmData>;

class VParameterWriter : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>,
                         public VDataIn<VBasicOverstepPtr>,
                         public VDataIn<VKESPKmDataPtr>
{
public:
    // The storage is the chain's and outlives the node; null stores nothing.
    explicit VParameterWriter(VTempStorage* storage);
    // Logs the records still queued ("VParameterWriter: Необработанные данные...").
    ~VParameterWriter() override;

    void Put(const VKespParameterPtr& frame) override;
    void Put(const VBasicOverstepPtr& overstep) override;
    void Put(const VKESPKmDataPtr& km) override;

private:
    VTempStorage* storage;
};
