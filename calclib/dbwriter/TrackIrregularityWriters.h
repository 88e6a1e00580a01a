#pragma once

// Three table writers of overstep lists of a main-way ride: the check sections (msr_check_sections, no
// counter), the pulled rails (msr_pulled_rails with pulled_count / pulled_date) and the plan and profile
// irregularities (msr_jag_plan_profile with jag_count / jag_date). Records on an exit to a side track are not
// stored (the check sections excepted). Each writer also runs over a record list given by its caller.

#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VControlSectionOverstep.h"

#include <vector>

// An irregularity with its ramp.
struct VJaggyRecord
{
    VBasicOverstepPtr overstep;
    double ramp = 0;
};

// The check-section records of the ride (CONTROL_SECTION_OVERSTEP) replace its old rows.
std::wstring WriteCheckSectionRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                      std::int64_t trailId, VProgressInterface* progress,
                                      const std::vector<boost::shared_ptr<VControlSectionOverstep>>& sections);

// threshold is the porog column (the option MAX_DIFF_WIDTH); the ride's curve marks are loaded already.
std::wstring WritePulledRailRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                    const std::vector<VBasicOverstepPtr>& oversteps, double threshold);
// The step writer: the DIFF_WIDTH_OVERSTEP list, which needs both gauge blocks. A ride without curve marks
// gets an empty table and its counters reset (no date).
std::wstring WritePulledRailsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                        VProgressInterface* progress);

// The profile records are written first, then the plan records.
std::wstring WritePlanProfileJagRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                        const std::vector<VJaggyRecord>& profile,
                                        const std::vector<VJaggyRecord>& plan);
// The step writer: JAGGY_PROFILE_OVERSTEP when the file has profile marks, JAGGY_PLAN_OVERSTEP when it has
// curve marks.
std::wstring WritePlanProfileJagsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                            std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                            VProgressInterface* progress);
