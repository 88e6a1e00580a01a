#pragma once

// The ramp over the base: the slope (value units per metre) between the points nearest half the base
// ahead and behind, flagged when a point between them is. The arms are as for VAbsMinCalculator.

#include "calclib/signal/VAbsMinCalculator.h"

class VOtvodCalculator
{
public:
    void operator()(double base, const VPointSequence& ahead, const VPointSequence& behind,
                    VPointSequence& output) const;
};
