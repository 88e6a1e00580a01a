// Tables of the speed-dependent base lengths.

#include "calclib/signal/SpeedDependedBase.h"

#include <array>

namespace
{

struct VBandLength
{
    VSpeedBand band;
    double length;
};

// The first band that holds the speed gives the length; otherwise the fallback (also for an unset speed,
// which no band with set bounds holds).
template <std::size_t N> double LengthByBand(const std::array<VBandLength, N>& rows, VSpeed speed, double otherwise)
{
    for (const VBandLength& row : rows)
    {
        if (row.band.Contains(speed))
            return row.length;
    }
    return otherwise;
}

} // namespace

double ACCELERATION_BASE::GetNorm(VSpeed speed) const
{
    static constexpr std::array<VBandLength, 3> rows{{
        {VSpeedBand(141, 160), 60},
        {VSpeedBand(161, 200), 90},
        {VSpeedBand(201, 250), 120},
    }};
    return LengthByBand(rows, speed, 40);
}

double JAGGY_BASE::GetNorm(VSpeed speed) const
{
    static constexpr std::array<VBandLength, 4> rows{{
        {VSpeedBand(121, 140), 70},
        {VSpeedBand(141, 160), 100},
        {VSpeedBand(161, 200), 120},
        {VSpeedBand(201, 250), 150},
    }};
    return LengthByBand(rows, speed, 60);
}

double JAGGY_OTVOD_BASE::GetNorm(VSpeed speed) const
{
    const std::int32_t s = speed.GetValue();
    if (s >= 141 && s <= 160)
        return 30;
    if (s >= 161 && s <= 200)
        return 40;
    if (s >= 201 && s <= 250)
        return 50;
    return 30;
}

double ANP_BASE::GetNorm(VSpeed speed) const
{
    if (IsSpeedAbove(speed, 140))
        return 70;
    if (IsSpeedAbove(speed, 60))
        return 50;
    return 30;
}

double PSI_BASE::GetNorm(VSpeed speed) const
{
    if (IsSpeedAbove(speed, 140))
        return 40;
    if (IsSpeedAbove(speed, 60))
        return 30;
    return 20;
}

double LEVEL_OTVOD_BASE::GetNorm(VSpeed speed) const
{
    if (IsSpeedAbove(speed, 140))
        return 40;
    // Unlike its twins the middle value starts at 60 km/h itself; an unset speed counts as below 60.
    if (!speed.IsSet() || speed.GetValue() < 60)
        return 20;
    return 30;
}

double SmoothedBase(const SPEED_DEPENDED_BASE& base, double x, const VSpeedAtCoord& speedAt)
{
    if (base.GetNorm(speedAt(x - 10)) == base.GetNorm(speedAt(x + 10)))
        return base.GetNorm(speedAt(x));
    // Whole-metre offsets counted as integers, so the 21 steps never lose one to rounding.
    constexpr int STEPS = 21;
    double sum = 0;
    for (int k = 0; k < STEPS; ++k)
        sum += base.GetNorm(speedAt(x - 10 + k));
    return sum / STEPS;
}
