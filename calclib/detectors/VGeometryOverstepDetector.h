#pragma once

// The aggregator of the main track geometry: gauge, pits of both rails, cross level with distortion and rich of
// both rails. At construction it fills its three groups (channel state, channel detectors, groups of
// oversteps) by the geometry detector table; while the ride streams it feeds them, flushes them at every
// kilometre or division change and releases their oversteps in the order of travel. From the first frames it
// settles the direction of travel and the car orientation and gives them to the track situation.

#include "calclib/detectors/VExtraOverstepDetector.h"
#include "calclib/detectors/VGeometryDetectorTable.h"
#include "calclib/detectors/VOverstepAggregator.h"

class VGeometryOverstepDetector : public VOverstepAggregator<VKespParameterPtr>
{
public:
    // The factory makes the detector of every row of the table; it need not outlive the construction.
    explicit VGeometryOverstepDetector(VGeometryDetectorFactory& factory);

    // The processors of the three groups, in the table's order.
    const VGeometryDetectorTable& GetTable() const { return table; }

private:
    VAggregatorFrameFacts FactsOf(const VKespParameterPtr& frame) const override;
    void OnFirstFrame(const VKespParameterPtr& frame) override;
    void OnDirectionSettled(std::int32_t coordDirection, std::int32_t orientation) override;

    VGeometryDetectorTable table;
    std::shared_ptr<VFrameGroup> channelState;
    std::shared_ptr<VFrameGroup> detectors;
    std::shared_ptr<VOverstepGroup> groups;
    mutable VChainFrameFacts chainFacts;
};
