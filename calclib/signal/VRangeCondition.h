#pragma once

// Accepts a value and a run length that lie in two intervals, each end closed or open by its flag. The
// intervals are taken as given: one that holds no number accepts nothing.

#include "baselib/types/VRange.h"
#include "calclib/overstep/VOverstepCondition.h"

class VRangeCondition : public VOverstepCondition
{
public:
    VRangeCondition(const zel::interval<double>& values, const zel::interval<double>& lengths);

    bool Test(double value, double length) const override;

private:
    zel::interval<double> values;
    zel::interval<double> lengths;
};
