/*
 * Holds the small numeric and speed rules that several overstep families call. TestRunRulesHold
 * first picks one set of lines by instruction and kind, then accepts the first line whose speed
 * and value conditions hold. The other functions are independent helpers without state of their
 * own.
 */
#include "calclib/overstep/WaveOverstepRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/OverstepText.h"

bool MaxSpeedAboveZero(const VSpeeds& speeds)
{
    return IsSpeedAbove(speeds.GetMaxSpeed(), 0);
}

int PenaltyCheckRadius(double radius)
{
    // Truncates, so 349.6 becomes 349. Infinite, NaN and too large values are caught first because
    // casting them to int is undefined.
    return std::isfinite(radius) && std::fabs(radius) < INT_MAX ? static_cast<int>(radius) : 0;
}

bool AboveBandThreeQuarters(double value, const VNormInterval& band)
{
    // For a band from 10 to 15 the point is 13.75, which rounds to 14, so 15 is close and 14 is
    // not.
    return value > std::ceil((3 * band.right + band.left) / 4 - 0.5);
}

void StepDownToBridgeLimit(VSpeeds& restriction, VSpeed limit)
{
    if (!limit.IsSet())
        return;
    StepDownWhile(restriction, [&](const VSpeeds& s)
                  { return IsSpeedAbove(s.GetMaxSpeed(), limit.GetValue()) || !s.GetMaxSpeed().IsSet(); });
}

bool TestRunRulesHold(const VTestRunRules& rules, const VSpeeds& speeds, std::int32_t kind, double value)
{
    if (!speeds.HasPassFreightSpeed())
        return false;
    std::span<const VTestRunLine> lines;
    // Under this instruction the kind is not looked at.
    if (IsInstruction436())
        lines = rules.cdi436;
    else if (kind == 1 || kind == 3)
        lines = rules.kinds13;
    else if (kind == 2)
        lines = rules.kind2;
    else if (kind == 4)
        lines = rules.kind4;
    else
        return false;
    const double v = RoundHalfUp(value);
    const VSpeed max = speeds.GetMaxSpeed();
    const bool totals = TEST_RUN_TOTAL_RESTRICT::Instance().GetValue();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const VTestRunLine& line)
                       {
                           // The speed condition comes first and binds total lines as well.
                           if (line.speedAbove != -1 && !IsSpeedAbove(max, line.speedAbove))
                               return false;
                           // Decided by the switch alone, before the threshold is read.
                           if (line.total)
                               return totals;
                           return line.inclusive ? v >= line.threshold : v > line.threshold;
                       });
}
