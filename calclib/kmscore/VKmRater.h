#pragma once

// Completes every km before it is rated and stored: under ЦП-617 it adds the km's combination oversteps (К100,
// К60, Ш10, 3Ст); under the other instructions it adds the km's summary rail cant and running-surface inclination
// oversteps, marks a km whose geometry data is corrupt or that has no set speeds, and excludes the oversteps where
// the ride leaves onto a side track. A km can be taken as soon as it was put.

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

    // The combinations of ЦП-617 over the km's oversteps, appended К100, К60, Ш10, 3Ст.
    void AddCombinedOversteps617(VKESPKmData& km) const;
    // The summaries of the rail cant and then of the running-surface inclination oversteps.
    void AddSummaryOversteps(VKESPKmData& km) const;
    // The markers and side-track exclusions of the instructions other than ЦП-617.
    void MarkKilometre(VKESPKmData& km) const;

private:
    const VSituation& situation;
    const VOverstepSituation& overstepSituation;
};
