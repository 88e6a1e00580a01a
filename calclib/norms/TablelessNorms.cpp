/*
 * Answers fixed-rule norms with chains of threshold tests and builds the half-open value intervals
 * for whole-number table entries.
 */
#include "calclib/norms/TablelessNorms.h"

namespace
{
constexpr VSpeedCategory AllegroNkCategory = 8;
} // namespace

double GetPsiNorm(VSpeedCategory category)
{
    return category == AllegroNkCategory ? 0.9 : 0.6;
}

double GetZazorNorm(const VSpeeds& speeds)
{
    const VSpeed max = speeds.GetMaxSpeed();
    // The tests must run from the highest threshold down; exactly 100 is not above it and gives
    // 27.
    if (IsSpeedAbove(max, 100))
        return 25;
    if (IsSpeedAbove(max, 60))
        return 27;
    if (IsSpeedAbove(max, 25))
        return 31;
    return 36;
}

double GetCreepNorm(double radius)
{
    if (radius < 300)
        return 20;
    if (radius < 350)
        return 25;
    if (radius < 400)
        return 30;
    if (radius < 2000)
        return 35;
    return 40;
}

VNormInterval MakeValueInterval(double x)
{
    return {x, x + 1, true, false};
}

VNormInterval MakeValueRangeInterval(double a, double b)
{
    // The added 1 keeps fractions of the larger number inside: 5 and 3 give [3; 6), which holds
    // 5.9.
    return {std::min(a, b), std::max(a, b) + 1, true, false};
}

VNormInterval MakeValueAndAboveInterval(double x)
{
    return {x, DBL_MAX, true, false};
}
