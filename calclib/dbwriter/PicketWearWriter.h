#pragma once

// The rail wear of every picket of a ride (msr_wear_picket); a row carries the columns of the wear parameters
// the ride holds. No counters in msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"

std::wstring WritePicketWearToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                       std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                       VProgressInterface* progress);
