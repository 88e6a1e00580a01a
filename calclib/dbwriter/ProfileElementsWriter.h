#pragma once

// The elements of the marked longitudinal profile of a ride in msr_profile_elem, straights and vertical curves,
// with their heights, gradients, radii, the change of gradient against the element before and the GPS positions
// of their ends; the counters prof_count and prof_date of msr_trail.

#include "calclib/dbwriter/VTableWriterFrame.h"

class VSlopeList;

std::wstring WriteProfileElementsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                            std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                            VProgressInterface* progress);

// The rows of the elements, after the clearing; the GPS positions come from the ride. OperationCanceledMarker on a
// cancel.
std::wstring InsertProfileElementRows(VTableWriterFrame& frame, VDataSet& ride, const VSlopeList& elements);
