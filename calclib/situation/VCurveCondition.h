#pragma once

// Value tests of the curve operations. The run length that the excess finder passes is not looked at.

#include <cstdint>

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

// A model rate of change of unbalanced acceleration above 0.6 m/s³.
class VModelPsiCondition : public VOverstepCondition
{
public:
    bool Test(double value, double) const override;
};

// Wear (mm) in a band: 1 (4; 11], 2 (11; 14], 3 (14; 20], 4 above 20; any other band holds nothing.
class VPicketWearCondition : public VOverstepCondition
{
public:
    explicit VPicketWearCondition(std::int64_t band) : band(band) {}
    bool Test(double value, double) const override;

private:
    std::int64_t band;
};
