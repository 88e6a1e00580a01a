#pragma once

// The car-body accelerations of a ride: the maxima of the measured vertical and horizontal accelerations in
// msr_uskor, and the accelerations caused by irregularities of plan and profile, each with the largest
// irregularity and ramp under it, in msr_jag_uskor. Neither keeps counters in msr_trail; records on exits to
// side tracks are not stored.

#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/overstep/VBasicOverstep.h"

#include <vector>

class VParameter;
class VUskorList;

std::wstring WriteBodyAccelerationsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                              std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                              VProgressInterface* progress);

std::wstring WriteJaggyAccelerationsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                               std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                               VProgressInterface* progress);

// The msr_uskor rows of a computed list, after the clearing; OperationCanceledMarker on a cancel.
std::wstring InsertBodyAccelerationRows(VTableWriterFrame& frame, VDataSet& ride, const VUskorList& accelerations);

// What the msr_jag_uskor rows are made of: the horizontal oversteps over the plan irregularities, the vertical
// ones over the profile irregularities.
struct VJaggyAccelerationSources
{
    const std::vector<VBasicOverstepPtr>& horizontal;
    const VParameter& plan;
    const std::vector<VBasicOverstepPtr>& vertical;
    const VParameter& profile;
};

// The msr_jag_uskor rows, after the clearing; ABS_COORD and the a-priori speeds come from the ride.
std::wstring InsertJaggyAccelerationRows(VTableWriterFrame& frame, VDataSet& ride,
                                         const VJaggyAccelerationSources& sources);
