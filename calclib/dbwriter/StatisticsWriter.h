#pragma once

// The deviation statistics of a ride: one row per kilometre in msr_sssp_km (kilometres without computed points
// are left out) and one row per picket in msr_sssp_picket, with the counters stat_count and stat_date of
// msr_trail, which count the kilometre rows.

#include "calclib/dbwriter/VTableWriterFrame.h"

class VStatistics;

// The whole writer over the statistics of the ride, computed by the caller: the clearing, the rows and the
// counters. Empty, OperationCanceledMarker or the error text.
std::wstring WriteStatisticsRecordsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                              const VStatistics& statistics, std::int64_t trailId,
                                              VProgressInterface* progress);
