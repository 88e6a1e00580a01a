/*
 * Rounds overstep values by a setting read on each call, and lengths half up whatever that setting
 * says.
 */
#include "calclib/overstep/OverstepRounding.h"

#include <cmath>

#include "baselib/settings/DeveloperSettings.h"

namespace
{
bool RoundToLess()
{
    return OVERSTEP_VALUE_ROUND_TO_LESS::Instance().GetValue();
}
} // namespace

double OverstepLengthMetres(double a, double b)
{
    return std::max(1.0, RoundHalfUp(std::fabs(b - a)));
}

double RoundOverstepValue(double x)
{
    return RoundToLess() ? std::floor(x) : RoundHalfUp(x);
}

double RoundOverstepValueTowardZero(double x)
{
    if (!RoundToLess())
        return RoundHalfUp(x);
    // When rounding to less, -2.7 gives -2 here but -3 from RoundOverstepValue.
    return x > 0 ? std::floor(x) : std::ceil(x);
}

double RoundOverstepValueUp(double x)
{
    return RoundToLess() ? std::ceil(x) : RoundHalfUp(x);
}
