#pragma once

// The greatest changes of the longitudinal slope along a ride (msr_uklon), with the counters uklon_count and
// uklon_date of msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"

std::wstring WriteSlopeChangesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                         std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                         VProgressInterface* progress);
