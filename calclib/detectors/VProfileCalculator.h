#pragma once

// Integrates the longitudinal profile of the track from the measured gradient, frame by frame, into the frame's
// profile height (cm). The first frame starts at its GPS altitude. With the profile taken along the lower rail,
// every frame but the last of the ride is lowered by half its cross level once it has served as the base of the
// next frame, so the correction never accumulates.

#include <deque>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/params/VKespParameter.h"

class VProfileCalculator : public VDetectorNode<VKespParameterPtr, VKespParameterPtr>
{
public:
    VProfileCalculator() : VDetectorNode(L"VProfileCalculator") {}
    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;
    void Flush() override;

private:
    std::deque<VKespParameterPtr> window;
    bool started = false;
};
