#pragma once

// The maxima of the measured vertical and horizontal body accelerations of a ride (msr_uskor), without those
// on exits to side tracks. No counters in msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"

std::wstring WriteBodyAccelerationsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                              std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                              VProgressInterface* progress);
