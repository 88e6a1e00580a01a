#pragma once

// The value test of the curve finder: a value inside an interval whose ends are each closed or open. The run
// length that the excess finder passes is not looked at.

#include "calclib/overstep/VOverstepCondition.h"

class VCurveCondition : public VOverstepCondition
{
public:
    VCurveCondition(double lower, bool lowerClosed, double upper, bool upperClosed)
        : lower(lower), lowerClosed(lowerClosed), upper(upper), upperClosed(upperClosed)
    {
    }

    bool Test(double value, double) const override
    {
        return ((lowerClosed && value == lower) || value > lower) && ((upperClosed && value == upper) || value < upper);
    }

private:
    double lower;
    bool lowerClosed;
    double upper;
    bool upperClosed;
};
