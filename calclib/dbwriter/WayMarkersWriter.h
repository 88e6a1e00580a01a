#pragma once

// The way markers a ride passed that take part in the correction of its coordinates (msr_way_marker), with the
// counters marker_count / marker_date of msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"

std::wstring WriteWayMarkersToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                       std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                       VProgressInterface* progress);
