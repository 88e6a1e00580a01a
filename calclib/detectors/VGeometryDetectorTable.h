#pragma once

// Which detectors the geometry aggregator holds, in which group and in which order, as the options and the
// instruction in force call for them. The aggregator asks a detector factory for each row; the factory knows
// how a row's detector is made.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/params/VKespParameter.h"

enum class VGeometryDetector
{
    // Group 1: channel state.
    PkCorrupt, // VPkCorruptDetector of the row's channel
    Fallback,  // VFallbackOverstepDetector of a switched-off channel
              // Group 2: the channel detectors.
    Widen436,
    Narrow436,
    OtvodWidth436,
    Widen,
    Narrow,
    OtvodWidth,
    Pit,
    Distortion,
    Level436,
    LevelAnalyser,
    Rich,
    SummaryCurve,
    Level75,
    AnpOld,
    LevelOnStraight,
    // Group 3: groups and combinations of single oversteps.
    PitGroup436,        // VOverstepGroupDetector<VPitGroupOverstep, VPitGroupCondition>
    PitGroupEarlier,    // the pit group detector of the earlier instructions
    EightPitGroup,      // VOverstepGroupDetector<V8PitGroupOverstep, V8PitGroupCondition>
    RichGroup,          // VOverstepGroupDetector<VRichGroupOverstep, VRichGroupCondition>
    DistortionGroup436, // VOverstepGroupDetector<VDistortionGroupOverstep, VDistortionGroupCondition>
    DistortionGroupEarlier,
    RichAndPit,            // VOverstepCombinationDetector<VRichAndPitCombination, VRichAndPitCondition>
    RichAndDistortion,     // VOverstepCombinationDetector<VRichAndDistortionCombination, ...>
    RichOrDistortionGroup, // VOverstepGroupDetector<VRichOrDistortionGroupOverstep, ...>
};

// The measured channel of a channel-state row.
enum class VGeometryChannel
{
    None,
    Width,
    PitLeft,
    PitRight,
    Level,
    RichLeft,
    RichRight,
};

struct VGeometryDetectorRow
{
    VGeometryDetector detector;
    std::int32_t side = 0; // -1 left, 1 right, 0 none
    VGeometryChannel channel = VGeometryChannel::None;
    std::int32_t kindCode = 0;  // overstep kind of a channel-state row
    std::int32_t threshold = 0; // per cent of corrupt points of a picket
    double window = 0;          // m, of a group row
    std::size_t leastCount = 0; // of a group row

    friend bool operator==(const VGeometryDetectorRow&, const VGeometryDetectorRow&) = default;
};

struct VGeometryDetectorTable
{
    std::vector<VGeometryDetectorRow> channelState;
    std::vector<VGeometryDetectorRow> detectors;
    std::vector<VGeometryDetectorRow> groups;
};

// The rows the detection options call for now; empty groups when every detector is disabled.
VGeometryDetectorTable MakeGeometryDetectorTable();

using VFrameDetectorNode = VDataProcessor<VKespParameterPtr, VBasicOverstepPtr>;
using VOverstepDetectorNode = VDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>;

// Makes the detector of a row. A factory that cannot make a row's detector throws; it never leaves it out.
class VGeometryDetectorFactory
{
public:
    virtual ~VGeometryDetectorFactory() = default;
    // groups: the aggregator's group of overstep detectors, which the fallback detectors report to.
    virtual std::shared_ptr<VFrameDetectorNode>
    MakeFrameDetector(const VGeometryDetectorRow& row, VDataParallel<VBasicOverstepPtr, VBasicOverstepPtr>& groups) = 0;
    virtual std::shared_ptr<VOverstepDetectorNode> MakeOverstepDetector(const VGeometryDetectorRow& row) = 0;
};

class VOverstepSituation;
// The group and combination nodes of the overstep model for the rows that name one; null for the group
// detectors of the earlier instructions, which are no node of the model.
std::shared_ptr<VOverstepDetectorNode> MakeModelOverstepDetector(const VGeometryDetectorRow& row,
                                                                 const VOverstepSituation& situation);
