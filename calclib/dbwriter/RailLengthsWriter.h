#pragma once

// The rail lengths of a main-way ride in msr_cutting: one row per rail between two joints of the left and of the
// right thread, with the way coordinates of its ends, its length, and the temperature, gap, insulation and
// odometer number of the joint at each end. No counters in msr_trail; no cancel.

#include "calclib/dbwriter/VTableWriterFrame.h"

// Clears the ride's rows and writes those of RAILS_LEFT and RAILS_RIGHT. Rails that disagree with their joints
// or touch a side track are left out; a list that does not load is a warning and writes nothing. Empty or the
// error text of the failed statement.
std::wstring WriteRailLengthsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                        VProgressInterface* progress);
