#pragma once

// The operator marks of a ride (msr_opmark), the lengths of the kilometres between two consecutive kilometre
// posts (msr_nst_km) and the sleeper marks (msr_spala_marker), with the counters opmark_count / opmark_date and
// spala_marker_count / spala_marker_date of msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"

std::wstring WriteOperatorMarksToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress);
