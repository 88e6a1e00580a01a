#pragma once

// Thins a stream of candidate oversteps: of each cluster of nearby candidates it keeps the most severe one and
// the candidates far enough from it. The wave detectors own one as the last step of their detection.

#include <algorithm>
#include <cstdint>
#include <deque>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/types/VRange.h"
#include "calclib/overstep/VBasicOverstep.h"

class VWorstOverstepSelector : public VDataProcessor<VBasicOverstepPtr, VBasicOverstepPtr>
{
public:
    // distance: a candidate closer than this (m) to one of the cluster joins it. A selector that is not enabled
    // passes every candidate on.
    VWorstOverstepSelector(double distance, bool enabled);
    VWorstOverstepSelector(const VWorstOverstepSelector&) = delete;
    VWorstOverstepSelector& operator=(const VWorstOverstepSelector&) = delete;
    ~VWorstOverstepSelector() override;

    void Put(const VBasicOverstepPtr& overstep) override;

    // The span of the coordinates of the first and the last candidate of the cluster; empty without one.
    zel::interval<double> GetRange() const
    {
        if (input.empty())
            return zel::interval<double>(0, 0, false, false);
        return zel::interval<double>(std::min(firstCoord, lastCoord), std::max(firstCoord, lastCoord), true, true);
    }
    // The span the oversteps of the cluster cover, which a candidate joins when it comes nearer than the distance;
    // empty without one.
    zel::interval<double> GetGroupSpan() const
    {
        zel::interval<double> span(1, 0);
        for (const VBasicOverstepPtr& overstep : input)
        {
            span.Extend(overstep->GetStart());
            span.Extend(overstep->GetEnd());
        }
        return span;
    }
    // The span of the coordinates of the cluster and of the selected oversteps not yet taken; empty when it holds
    // none.
    zel::interval<double> GetHeldSpan() const
    {
        zel::interval<double> span = GetRange();
        for (const VBasicOverstepPtr& overstep : output)
            span.Extend(overstep->GetCoord());
        return span;
    }
    // +1 while the ride's coordinates fall (or stand), -1 while they rise: the selected oversteps leave in the order
    // of travel.
    void SetDirection(std::int32_t value) { direction = value; }

    // The newest selected overstep is kept back: the next selection may still come before it.
    bool HasData() override { return output.size() > 1; }
    bool IsEmpty() override { return output.empty(); }
    VBasicOverstepPtr& Front() override;
    void Pop() override;
    // Both close the cluster.
    void Flush() override { SelectWorst(); }
    void Clear() override { SelectWorst(); }

private:
    void SelectWorst();

    std::deque<VBasicOverstepPtr> input;
    // The coordinates of the first and the last candidate of the input, read as they arrive: a candidate does
    // not change while the selector holds it.
    double firstCoord = 0;
    double lastCoord = 0;
    std::deque<VBasicOverstepPtr> output;
    double distance;
    std::int32_t direction = 0;
    bool enabled;
};
