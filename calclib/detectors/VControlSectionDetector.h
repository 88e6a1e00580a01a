#pragma once

// Control sections of the passport: over every gauge and level check section that the ride crosses, the mean
// and the root-mean-square deviation of each gauge source and of the level are compared with the section's
// passport values. A channel collects its points while the ride is inside a section and is evaluated when the
// ride leaves it, or at the end of data.

#include <array>
#include <cstdint>
#include <list>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/signal/VPoint.h"

struct VControlSectionChannel
{
    // Parameter code of the source: 31 gauge, 29 level.
    std::int32_t source = 0;
    std::int32_t meanKind = 0;
    std::int32_t deviationKind = 0;
    VPoint (*extract)(const VKespParameter&) = nullptr;
    VPointSequence points;
};

class VControlSectionDetector : public VDetectorNode<VKespParameterPtr, VBasicOverstepPtr>, public VHeldOversteps
{
public:
    // Sound points a section needs before it is evaluated.
    static constexpr std::size_t MIN_SOUND_POINTS = 11;
    static constexpr std::size_t CHANNEL_COUNT = 6;

    explicit VControlSectionDetector(const VOverstepSituation& situation);

    void Put(const VKespParameterPtr& frame) override;
    // End of data: the channels still collecting are evaluated as on leaving their section.
    void Clear() override;
    // The points of the sections being collected.
    zel::interval<double> HeldSpan() const override;

    // The mean result and, when the section has a passport deviation or FORCE_CONTROL_SECTION_SKO is set, the
    // deviation result of the channel's points; each logged.
    static std::list<VBasicOverstepPtr> EvaluateChannel(const VControlSectionChannel& channel,
                                                        const VOverstepSituation& situation);

private:
    void Close(VControlSectionChannel& channel);

    const VOverstepSituation& situation;
    std::array<VControlSectionChannel, CHANNEL_COUNT> channels;
};
