#pragma once

// The plan offset of a ride (PLAN_OFFSET from the curve marking, MODEL_PLAN_OFFSET from the model curves): 100
// times the signed distance of each measured plan point from the chord of the ideal plan through its two
// neighbours; 0 at the ends of the ride and outside the valid range of the plan. Computed on demand.

#include "calclib/params/VParameter.h"

class VDataSet;
class VIdealPlan;
class VPlan;

class VPlanOffset : public VParameter
{
public:
    explicit VPlanOffset(bool model = false) : model(model) {}

    bool IsModel() const { return model; }
    // Build with the data set's plan and the ideal plan of the kind.
    bool Load(VDataSet& dataSet);
    // True at once when loaded; "Необходимый параметр не загружен" when either plan is not loaded.
    bool Build(VPlan& plan, const VIdealPlan& ideal);
    // Frames first..last again; 0 at the ends of the ride.
    void UpdateRange(VDataSet& dataSet, std::uint64_t first, std::uint64_t last);

private:
    bool model;
};
