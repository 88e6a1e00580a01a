#pragma once

// The rail wear of every picket of a ride in msr_wear_picket: one row per picket, its columns those of the wear
// parameters the ride holds. No counters in msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"

#include <vector>

struct VPicketWear;

std::wstring WritePicketWearToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                       std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                       VProgressInterface* progress);

// The row of one picket record into the row writer (assigned anew).
void MakePicketWearRow(VDbRowWriter& row, std::int64_t trailId, const VPicketWear& record);

// Track length of the distribution whose wear is at least the threshold, rounded to whole metres.
double WearLengthAtLeast(const std::map<std::int32_t, double>& distribution, std::int32_t threshold);
