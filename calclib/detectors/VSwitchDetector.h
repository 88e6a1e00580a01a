#pragma once

// The stages that feed the measured track objects back into the process-wide track situation: switch marks
// set on frames by the operator or the rail profile meter become switch measurements, and measured rail gaps
// move the insulated joints of the passport. The switch stage releases a frame once the switches of the next 60 m
// of frames are registered, so that the switch is corrected before the frames around it reach the detectors
// downstream, and no later: the frames it releases find the switches of the frames up to the first one more than
// 60 m past them registered, none beyond. A mark reader earlier in the chain reads the marks as the frames pass
// it, so that the 60 m run while the stages between hold the frames; without one the switch stage reads them
// itself and holds the 60 m.

#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VSwitchTable.h"

// The frames read by a mark reader with their switch measurements, in the order of travel, until the switch stage
// has registered them.
using VSwitchMarks = std::deque<std::pair<VKespParameterPtr, std::optional<SwitchPosition>>>;

class VSwitchDetector : public VDetectorNode<VKespParameterPtr, VKespParameterPtr>
{
public:
    // How far past a frame the switches are registered before it is released, m.
    static constexpr double DELAY = 60;

    // marks: what the mark reader before it reads; none when the stage reads the marks itself.
    explicit VSwitchDetector(std::shared_ptr<VSwitchMarks> marks = nullptr);
    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;
    void Flush() override;

    // The switch measurement that the marks of the frame make, if any: the first mark of the order of
    // precedence whose channel is on.
    static std::optional<SwitchPosition> MeasurementOf(const VKespParameter& frame);

private:
    // Registers the read frames in order while the frame each releases has arrived.
    void Register();

    bool readsItself;
    std::shared_ptr<VSwitchMarks> marks;
    // The registered frames not released yet, and the arrived ones not released yet: both in the order of travel.
    std::deque<VKespParameterPtr> registered;
    std::deque<VKespParameterPtr> arrived;
};

// Reads the switch marks of the frames for the switch stage as they pass, and passes them on at once. It stands
// where the coordinates are final, and no stage between it and the switch stage changes the marks, the
// coordinate or the order of the frames.
class VSwitchMarkReader : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    explicit VSwitchMarkReader(std::shared_ptr<VSwitchMarks> marks) : marks(std::move(marks)) {}
    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;

private:
    std::shared_ptr<VSwitchMarks> marks;
};

class VJointDetector : public VDetectorNode<VKespParameterPtr, VKespParameterPtr>
{
public:
    VJointDetector() : VDetectorNode(L"VJointDetector") {}
    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;
};
