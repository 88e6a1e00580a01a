#pragma once

// Collapses runs of equal values to their middle point, and gives up on a parameter that stays constant
// too long: after one warning every later point passes unchanged.

#include <optional>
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
    // The coordinate (m) of the first point of the pending run, which is as far back as a point still to leave the
    // filter may lie; none without a pending run.
    std::optional<double> GetRunStart() const
    {
        return run.empty() ? std::nullopt : std::optional<double>(run.front().coord);
    }

private:
    // The pending run of equal values; its storage is kept from run to run.
    std::vector<VPoint> run;
    double maxConstantLength;
    VConstantFilterState state;
};
