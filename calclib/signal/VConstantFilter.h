#pragma once

// Collapses runs of equal values to their middle point, and gives up on a parameter that stays constant
// too long: after one warning every later point passes unchanged.

#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/signal/VPoint.h"

enum class VConstantFilterState
{
    Active,
    Inactive,
};

class VConstantFilter final : public VQueuedDataProcessor<VPoint, VPoint>
{
public:
    // maxConstantLength in metres.
    VConstantFilter(double maxConstantLength, VConstantFilterState state);

    void Put(const VPoint& point) override;
    // Emits the point of the pending run nearest to its middle.
    void Flush() override;

    bool IsActive() const { return state == VConstantFilterState::Active; }

private:
    // The pending run of equal values; its storage is kept from run to run.
    std::vector<VPoint> run;
    double maxConstantLength;
    VConstantFilterState state;
};
