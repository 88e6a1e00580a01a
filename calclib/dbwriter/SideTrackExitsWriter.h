#pragma once

// The exits to side tracks marked in a ride (msr_exit_side_railway): the coordinates and GPS positions of their
// ends. Written for every ride; no counters.

#include "calclib/dbwriter/VTableWriterFrame.h"

std::wstring WriteSideTrackExitsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                           std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                           VProgressInterface* progress);
