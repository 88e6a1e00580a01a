#pragma once

// The full rail profile of a main-way ride (ППР): the rail cant oversteps of both rails (msr_ovr_canting), the
// cant and inclination evaluation of the track areas (msr_sections_canting), the per-picket statistics of the
// profile (msr_ppr_stat_picket), and the counter pr_ngr_count / pr_ngr_date, which counts the first two tables.

#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/signal/VPrNgrAreas.h"

#include <vector>

// The writer over the given areas and cant oversteps; the picket statistics are computed from the ride.
std::wstring WriteRailProfileRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                     VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                     const std::vector<VPrNgrAreaDescr>& areas,
                                     const std::vector<VBasicOverstepPtr>& cantLeft,
                                     const std::vector<VBasicOverstepPtr>& cantRight);

// The step writer: the areas and cant oversteps the data set loads when the file holds the four cant and
// inclination blocks.
std::wstring WriteRailProfileToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                        VProgressInterface* progress);
