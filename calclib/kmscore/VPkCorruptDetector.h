#pragma once

// Reports the pickets (100 m sections of a km) in which one measuring channel gave too many corrupt values: one
// VPkCorruptOverstep<Group> per bad picket, when the share of corrupt points is above the threshold (percent)
// and the picket lies in the a-priori data at both ends. The picket of a frame is known only when the next
// picket begins, so a picket is evaluated at the first frame of the next one, or at Flush.

#include <cstdint>
#include <deque>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/signal/VPoint.h"
#include "calclib/situation/VFrameExtractors.h"

class VOverstepSituation;

template <class Extractor, int Group>
class VPkCorruptDetector : public VDataProcessor<VKespParameterPtr, VBasicOverstepPtr>
{
public:
    // side: -1 or +1 for the pit and rich channels, 0 for gauge and level.
    VPkCorruptDetector(std::int32_t side, std::uint32_t kindCode, double threshold,
                       const VOverstepSituation& situation);
    VPkCorruptDetector(const VPkCorruptDetector&) = delete;
    VPkCorruptDetector& operator=(const VPkCorruptDetector&) = delete;
    // Logs oversteps left unread.
    ~VPkCorruptDetector() override;

    void Put(const VKespParameterPtr& frame) override;

    bool HasData() override { return !output.empty(); }
    bool IsEmpty() override { return output.empty(); }
    VBasicOverstepPtr& Front() override;
    void Pop() override;
    // Evaluates the buffered picket.
    void Flush() override;
    void Clear() override {}

private:
    Extractor extractor;
    std::deque<VPoint> points;
    std::deque<VBasicOverstepPtr> output;
    std::uint32_t kindCode;
    std::deque<std::int32_t> pickets; // the last two picket numbers seen
    double threshold;
    const VOverstepSituation& situation;
};

// The instances of the geometry channels.
using VWidthCorruptDetector = VPkCorruptDetector<VWidthExtractor, 3>;
using VPitCorruptDetector = VPkCorruptDetector<VPitExtractor, 3>;
using VLevelCorruptDetector = VPkCorruptDetector<VLevelExtractor, 3>;
using VRichCorruptDetector = VPkCorruptDetector<VRichExtractor, 3>;

extern template class VPkCorruptDetector<VWidthExtractor, 3>;
extern template class VPkCorruptDetector<VPitExtractor, 3>;
extern template class VPkCorruptDetector<VLevelExtractor, 3>;
extern template class VPkCorruptDetector<VRichExtractor, 3>;
