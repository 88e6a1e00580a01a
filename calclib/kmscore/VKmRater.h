#pragma once

// Completes every km before it is rated and stored: marks a km whose geometry data is corrupt or that has no
// set speeds, and excludes the oversteps where the ride leaves onto a side track. A km can be taken as soon as
// it was put.

#include <deque>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/kmscore/VKESPKmProcessor.h"

class VOverstepSituation;
class VSituation;

class VKmRater : public VQueuedDataProcessor<VKESPKmDataPtr, VKESPKmDataPtr>
{
public:
    // The markers take their place texts from the overstep situation; both outlive the rater.
    VKmRater(const VSituation& situation, const VOverstepSituation& overstepSituation);

    void Put(const VKESPKmDataPtr& km) override;

    // The markers and side-track exclusions of the instructions other than ЦП-617.
    void MarkKilometre(VKESPKmData& km) const;

private:
    const VSituation& situation;
    const VOverstepSituation& overstepSituation;
};
