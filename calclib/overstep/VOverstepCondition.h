#pragma once

// The test that decides whether a measured value, together with the length of the run it would join,
// belongs to an overstep.

class VOverstepCondition
{
public:
    virtual ~VOverstepCondition() = default;
    // length: metres from the first point of the run to the point being tested.
    virtual bool Test(double value, double length) const = 0;
};
