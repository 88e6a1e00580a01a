#pragma once

// The profile marking of a main-way ride: one msr_profile_elem row per slope element (straight or vertical
// curve) with its heights, GPS ends, gradient, radius and change of gradient, and the counter prof_count /
// prof_date. A ride without profile marks gets no rows and a counter of 0 with the current date.

#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/profile/VSlopeList.h"

// The writer over the given elements; the GPS ends come from the ride.
std::wstring WriteProfileElementRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                        VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                        const VSlopeList* elements);

// The step writer: the slope elements the data set builds for PROFILE_SLOPE_ELEMENT when the file holds
// profile marks.
std::wstring WriteProfileElementsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                            std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                            VProgressInterface* progress);
