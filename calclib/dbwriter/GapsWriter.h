#pragma once

// The rail gaps of both rails: those of the configured gap source in msr_zaz, those of the magnetic sensors in
// msr_zaz_magn, each with its side and, where measured, the rail temperature; the counters zaz_count / zaz_date
// of msr_trail count the msr_zaz rows. Gaps on exits to side tracks are not stored.

#include "calclib/dbwriter/VTableWriterFrame.h"

class VSidewayList;

std::wstring WriteGapsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                 std::shared_ptr<VDataSet> ride, std::int64_t trailId, VProgressInterface* progress);

// The side-track list of the ride, loaded by the data set (empty when the file has none).
const VSidewayList& LoadRideSideways(VDataSet& ride);
