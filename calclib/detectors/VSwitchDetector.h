#pragma once

// The stages that feed the measured track objects back into the process-wide track situation: switch marks
// set on frames by the operator or the rail profile meter become switch measurements, and measured rail gaps
// move the insulated joints of the passport. The switch stage holds 60 m of frames so that the switch is
// corrected before the frames around it reach the detectors downstream.

#include <deque>
#include <optional>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VSwitchTable.h"

class VSwitchDetector : public VDetectorNode<VKespParameterPtr, VKespParameterPtr>
{
public:
    // How far the frames are held, m.
    static constexpr double DELAY = 60;

    VSwitchDetector() : VDetectorNode(L"VSwitchDetector") {}
    void Put(const VKespParameterPtr& frame) override;
    void Flush() override;

    // The switch measurement that the marks of the frame make, if any: the first mark of the order of
    // precedence whose channel is on.
    static std::optional<SwitchPosition> MeasurementOf(const VKespParameter& frame);

private:
    std::deque<VKespParameterPtr> window;
};

class VJointDetector : public VDetectorNode<VKespParameterPtr, VKespParameterPtr>
{
public:
    VJointDetector() : VDetectorNode(L"VJointDetector") {}
    void Put(const VKespParameterPtr& frame) override;
};
