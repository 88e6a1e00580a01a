#pragma once

// The main-way writer's steps over lists the ride data set computes: the kilometre and picket statistics, the
// impulse irregularities with the short-wave figures per kilometre, the sleeper and ballast results with the
// equivalent conicity, and the check sections. Each loads its lists from the ride and hands them to its record
// writer, which clears the ride's old rows and enters the new ones.

#include "calclib/dbwriter/VTableWriterFrame.h"

// STATISTICS. When it cannot be computed the old rows are cleared, the counters reset and the data set's error
// text (logged as an error) is returned.
std::wstring WriteStatisticsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                       std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                       VProgressInterface* progress);

// The eight impulse lists and RAIL_JAGGY_KM_LIST; a list that does not load has no rows.
std::wstring WriteImpulseIrregularitiesToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                                  std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                                  VProgressInterface* progress);

// The ballast arm of both sides, the box filling and the equivalent conicity; a list that does not load is
// logged as an error and has no rows, the step still succeeds.
std::wstring WriteBallastToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    std::shared_ptr<VDataSet> ride, std::int64_t trailId, VProgressInterface* progress);

// CONTROL_SECTION_OVERSTEP. When it cannot be computed the old rows are cleared and the data set's error text is
// returned.
std::wstring WriteCheckSectionsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress);
