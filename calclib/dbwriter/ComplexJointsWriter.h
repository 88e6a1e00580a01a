#pragma once

// The complex joint evaluation of a main-way ride: one msr_railgap row per measured thread of each joint (left
// thread first) that does not lie on an exit to a side track, with its position, gap, temperature, joint types,
// pit and gap oversteps, rail steps, defect counts, speed limit and picture. No counter in msr_trail.

#include "baselib/types/VWayCoord.h"
#include "calclib/dbwriter/VTableWriterFrame.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The evaluation of one thread of a joint.
struct VJointThread
{
    // A thread not measured gives no row.
    bool measured = false;
    std::uint64_t frame = 0;
    VWayCoord way;
    std::optional<double> temperature;
    std::uint32_t gapNumber = 0;
    std::int32_t jointType = 0;
    std::int32_t fishplateType = 0;
    std::int32_t fasteningType = 0;
    // The pit overstep at the joint: value, length, degree.
    struct VPit
    {
        double value = 0;
        double length = 0;
        std::size_t degree = 0;
    };
    std::optional<VPit> pit;
    // The gap overstep's value when there is one, else the measured gap in whole millimetres.
    std::optional<double> gapValue;
    bool hasGapOverstep = false;
    // Negative when not measured.
    double verticalStep = -1;
    double horizontalStep = -1;
    // The defect counts in their record order: defective fishplates, missing bolts, ballast splashes, fastening,
    // tie plates, sleepers, sleeper spacing, ballast amount, snow, crushed heads, the last one; empty when the
    // thread has no defect evaluation.
    std::optional<std::array<std::int32_t, 11>> defects;
    // Only when below the greatest set speed at the joint.
    std::optional<std::int32_t> speedLimit;
    std::vector<unsigned char> picture;
};

struct VComplexJointRecord
{
    VWayCoord passportCoord;
    // Index 0 the left thread, 1 the right one.
    std::array<VJointThread, 2> threads;
};

// The writer over the given joints; the odometer counter, the side tracks and the options come from the ride.
std::wstring WriteComplexJointRecords(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                      VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                      const std::vector<VComplexJointRecord>& joints);

// The step writer: the joints the data set loads for COMPLEX_JOINTS.
std::wstring WriteComplexJointsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                          std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                          VProgressInterface* progress);
