#include <algorithm>
#include <cmath>
#include <optional>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/overstep/OverstepSpeeds.h"
#include "calclib/overstep/VAnpFrameRun.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/signal/SpeedDependedBase.h"

namespace
{
// The constant base of the level ramp, m.
constexpr double TAP_WINDOW = 30;

// Slides a window over the run one record at a time. windowLength(middle) gives the length the window must
// reach; evaluate(first, last, middle) the window's value, or nothing when the window does not count. A value
// replaces the best point when greater, or also when equal with replaceOnEqual; the best point starts as (0, 0).
template <class Length, class Evaluate>
VAnpFramePoint SlideWindows(const VAnpFrameRun& run, Length windowLength, Evaluate evaluate, bool replaceOnEqual)
{
    VAnpFramePoint best;
    std::size_t first = 0;
    for (std::size_t last = 0; last < run.GetCount(); ++last)
    {
        const VAnpFrameRecord& a = run.GetRecord(first);
        const VAnpFrameRecord& b = run.GetRecord(last);
        const double middle = (a.GetCoord() + b.GetCoord()) / 2;
        if (std::fabs(b.GetCoord() - a.GetCoord()) < windowLength(middle))
            continue;
        const std::optional<double> value = evaluate(a, b, middle);
        if (value && (*value > best.value || (replaceOnEqual && *value == best.value)))
            best = VAnpFramePoint{middle, *value};
        ++first;
    }
    return best;
}

// |psi| of the window at the speed, two decimals; 0 at an unset speed.
double WindowPsi(const VAnpFrameRecord& a, const VAnpFrameRecord& b, VSpeedCategory category, VSpeed speed)
{
    if (!speed.IsSet())
        return 0;
    const double a1 = VAnpFrameRun::GetAnp(a, category, speed);
    const double a2 = VAnpFrameRun::GetAnp(b, category, speed);
    return RoundToDigits(std::fabs(AnpRiseRate(speed.GetValue(), a1, a2, a.GetCoord(), b.GetCoord())), 2);
}

// The level of the ramp: pair B for the categories 0 to 3, pair A from 4 up.
double TapLevel(const VAnpFrameRecord& record, VSpeedCategory category)
{
    return record.points[category <= 3 ? VAnpFrameRecord::LEVEL_B : VAnpFrameRecord::LEVEL_A].value;
}
} // namespace

VAnpFramePoint VAnpFrameRun::GetMaxPsiAtSpeed(VSpeedCategory category, VSpeed speed) const
{
    if (!speed.IsSet())
        return VAnpFramePoint();
    const double window = PSI_BASE().GetNorm(speed);
    return SlideWindows(
        *this, [&](double) { return window; },
        [&](const VAnpFrameRecord& a, const VAnpFrameRecord& b, double) -> std::optional<double>
        { return WindowPsi(a, b, category, speed); },
        false);
}

VAnpFramePoint VAnpFrameRun::GetMaxPsiInRange(VSpeedCategory category, VSpeed speed,
                                              const zel::interval<double>& span) const
{
    if (!speed.IsSet())
        return VAnpFramePoint();
    const double window = PSI_BASE().GetNorm(speed);
    return SlideWindows(
        *this, [&](double) { return window; },
        [&](const VAnpFrameRecord& a, const VAnpFrameRecord& b, double middle) -> std::optional<double>
        {
            if (!span.contains(middle))
                return std::nullopt;
            return WindowPsi(a, b, category, speed);
        },
        false);
}

VAnpFramePoint VAnpFrameRun::GetMaxPsi(VSpeedCategory category, const VOverstepSituation& situation) const
{
    const PSI_BASE base;
    return SlideWindows(
        *this, [&](double middle) { return base.GetNorm(GetSpeedsAtCoord(middle, category, situation)); },
        [&](const VAnpFrameRecord& a, const VAnpFrameRecord& b, double middle) -> std::optional<double>
        { return WindowPsi(a, b, category, GetSpeedsAtCoord(middle, category, situation)); },
        true);
}

VAnpFramePoint VAnpFrameRun::GetMaxTap(VSpeedCategory category) const
{
    const double window = std::min(GetRunLength(), TAP_WINDOW);
    return SlideWindows(
        *this, [&](double) { return window; },
        [&](const VAnpFrameRecord& a, const VAnpFrameRecord& b, double) -> std::optional<double>
        {
            // A window of one record (a run of no length) has no ramp.
            return RoundToDigits(AbsSlope(TapLevel(a, category), TapLevel(b, category), a.GetCoord(), b.GetCoord()), 2);
        },
        false);
}

VSpeeds VAnpFrameRun::GetSpeedsForTap(double coord, const VOverstepSituation& situation)
{
    const int algorithm = SPEED_CHANGE_ALGORITHM::Instance().GetValue();
    if (algorithm == 1 || algorithm == 2)
        return situation.GetSpeeds(coord);
    return situation.GetPlanElementSpeeds(coord);
}

double VAnpFrameRun::GetTapMismatch(VSpeedCategory category, const VOverstepSituation& situation) const
{
    if (IsEmpty())
        return 0;
    const VSpeed speed = GetSpeedTableOverSpan(situation).GetSpeed(category);
    if (!speed.IsSet())
        return 0;
    bool any = false;
    double least = 0;
    double greatest = 0;
    for (const VAnpFrameRecord& record : records)
    {
        if (IsCorruptFor(record, category))
            continue;
        const double x = record.GetCoord();
        const double k = ApplyScale14017(situation.GetPlanZeroLine(x));
        const double a = std::fabs(AnpByCurvature(speed.GetValue(), k, situation.GetZeroLineB(x)));
        least = any ? std::min(least, a) : a;
        greatest = any ? std::max(greatest, a) : a;
        any = true;
    }
    return any ? RoundToDigits(greatest - least, 2) : 0;
}
