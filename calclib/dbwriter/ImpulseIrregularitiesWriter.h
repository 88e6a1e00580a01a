#pragma once

// The impulse irregularities of the running surface of both rails in msr_impulse_jag, one row per overstep of the
// lists of the four measuring bases (0.2, 0.7, 1.0 and 1.5 m) of each rail. No counters in msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/overstep/VBasicOverstep.h"

#include <map>
#include <vector>

// The oversteps by their parameter code, IMPULSE_LEFT_OVERSTEP02 (199) to IMPULSE_RIGHT_OVERSTEP15 (206); a code
// that is not there has no oversteps.
using VImpulseOverstepLists = std::map<std::int32_t, std::vector<VBasicOverstepPtr>>;

// Clears msr_impulse_jag and msr_short_jag of the ride and writes the rows of the lists, left rail first, each
// rail by ascending base. Empty or the error text of the failed statement.
std::wstring WriteImpulseIrregularityRecordsToDatabase(boost::shared_ptr<VIBDatabase> database,
                                                       VIBTransaction& transaction, const VImpulseOverstepLists& lists,
                                                       std::int64_t trailId, VProgressInterface* progress);
