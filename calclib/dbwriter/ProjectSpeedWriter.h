#pragma once

// The evaluation of a main-way ride by the project speed variants of its way: per variant the ride covers, a
// row of speed_sections, one row per kilometre in speed_km_estim and the ride's curves under the variant's
// speeds in the speed_ curve tables; then planspd_count and planspd_date of msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"

class VStatistics;

// The whole writer over the kilometre statistics of the ride, computed by the caller. The ride's speeds by
// order are its own again when the writer returns: the variants' speeds serve their own curves only.
// Empty on success, else the error text (logged).
std::wstring WriteProjectSpeedEvaluationRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                                std::shared_ptr<VDataSet> ride, const VStatistics& statistics,
                                                std::int64_t trailId, VProgressInterface* progress);
// The step writer of the main-way writer: the same over the ride's own STATISTICS, loaded with its other series.
std::wstring WriteProjectSpeedEvaluationToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                                   std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                                   VProgressInterface* progress);
