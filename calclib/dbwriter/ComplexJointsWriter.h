#pragma once

// The complex joint evaluation of a main-way ride in msr_railgap: one row per measured side of every joint off
// the exits to side tracks, with its position, gap, temperature, kinds, the pit and gap oversteps at the joint,
// the rail steps, the defect counts, the speed limit and the picture. No counters in msr_trail; no cancel.

#include "calclib/dbwriter/VTableWriterFrame.h"
#include "calclib/params/VTemplateParameter.h"

class VComplexJointList;
class VSidewayList;

// What the writer stores: the ride's odometer counts, its joints and its side tracks.
struct VComplexJointSources
{
    const VTemplateParameter<std::uint32_t>& dpp;
    const VComplexJointList& joints;
    const VSidewayList& sideways;
};

// Clears the ride's rows and writes those of the joints. An odometer counter of fewer than two counts, or of
// one count only, writes nothing after the warning "ДПП содержит некорректные данные". Empty or the error text
// of the failed statement.
std::wstring WriteComplexJointRecordsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                                const VComplexJointSources& sources, std::int64_t trailId,
                                                VProgressInterface* progress);

// The step writer of the main-way ride: the joints the data set loads for COMPLEX_JOINTS over the ride's
// odometer counter and side tracks.
std::wstring WriteComplexJointsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress);
