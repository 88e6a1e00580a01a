#pragma once

// A run of consecutive points that satisfied an overstep condition, and the finder that collects such runs.

#include <memory>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/signal/VPoint.h"

class VOverstepCondition;

// Not changed after it is made.
struct VExcess
{
    // In arrival order.
    VPointSequence points;
    // One per point of the run, in the same order, for runs fed with companions; empty otherwise.
    VPointSequence companions;

    static std::shared_ptr<VExcess> FromPoints(VPointSequence points);
};

using VExcessPtr = std::shared_ptr<VExcess>;

// Only an output node: points enter through PutChecked or PutAcceleration, which say what to test them
// with. The finder looks at neither the flags nor the gaps between points: a condition sees the length the
// run would have with the new point and may end a run by it.
class VFindExcess : public VDataOut<VExcessPtr>
{
public:
    // A rejected point closes the current run and starts none.
    void PutChecked(const VPoint& point, const VOverstepCondition& condition);
    // As PutChecked; an accepted point also keeps its companion.
    void PutAcceleration(const VPoint& point, const VOverstepCondition& condition, const VPoint& companion);

    bool HasData() override { return !output.empty(); }
    bool IsEmpty() override { return output.empty(); }
    VExcessPtr& Front() override;
    void Pop() override;
    // Closes the open run; an empty run makes no excess.
    void Flush() override;
    void Clear() override {}

    // The span of the coordinates (m) of the open run; empty without one.
    zel::interval<double> GetRunSpan() const
    {
        return run.empty() ? zel::interval<double>(1, 0) : PointDequeRange(run);
    }

private:
    bool Accepts(const VPoint& point, const VOverstepCondition& condition) const;

    VPointSequence run;
    VPointSequence companions;
    std::deque<VExcessPtr> output;
};
