#pragma once

// The sleeper and ballast results of a ride: the oversteps of the ballast prism arm of both sides in
// MSR_BALLAST_PRISM, those of the filling of the crosstie boxes in MSR_CROSSTIE_BOX_FILL and those of the
// equivalent conicity, with the rail cant, gauge and GPS position of their stretch, in msr_equiv_taper. No
// counters in msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/overstep/VBasicOverstep.h"

#include <vector>

class VEquivalentConicityData;
class VOverstepList;

// The enu_crosstie_type id of a sleeper kind: 1 gives 1, 2 (wooden) gives 3, 3 gives 17, any other kind 2.
std::int32_t SleeperKindToCrosstieTypeId(std::int32_t kind);

// The oversteps of the ride the writer stores: the arm of the left and of the right side, the box filling, and
// the conicity oversteps with their extra data, made from them in the same order.
struct VBallastSources
{
    const VOverstepList& armLeft;
    const VOverstepList& armRight;
    const VOverstepList& boxFill;
    const std::vector<VBasicOverstepPtr>& conicity;
    const VEquivalentConicityData& conicityData;
};

// The clearing of the three tables and their rows. Empty or the error text of the failed statement.
std::wstring WriteBallastRecordsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                           const VBallastSources& sources, std::int64_t trailId,
                                           VProgressInterface* progress);
