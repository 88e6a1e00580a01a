#pragma once

// The largest changes of the longitudinal slope of a ride in msr_uklon, one row per change, with the counters
// uklon_count and uklon_date of msr_trail. Changes on exits to side tracks are not stored.

#include "calclib/dbwriter/VTableWriterFrame.h"

class VUklonList;

std::wstring WriteSlopeChangesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                         std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                         VProgressInterface* progress);

// The rows of a computed list and the counters, after the clearing; OperationCanceledMarker on a cancel.
std::wstring InsertSlopeChangeRows(VTableWriterFrame& frame, VDataSet& ride, const VUklonList& changes);
