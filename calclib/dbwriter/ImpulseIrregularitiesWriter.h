#pragma once

// The impulse irregularities of the running surface of both rails on the four measuring bases: one
// msr_impulse_jag row per overstep, with the base and the side of its list. The writer clears msr_impulse_jag
// and msr_short_jag of the ride and keeps no counter.

#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/overstep/VBasicOverstep.h"

#include <array>
#include <vector>

// The impulse lists in the order of their codes: left 0.2 m, right 0.2 m, left 0.7 m, right 0.7 m, left 1.0 m,
// right 1.0 m, left 1.5 m, right 1.5 m.
using VImpulseLists = std::array<std::vector<VBasicOverstepPtr>, 8>;

std::wstring WriteImpulseIrregularityRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                             std::int64_t trailId, VProgressInterface* progress,
                                             const VImpulseLists& lists);
