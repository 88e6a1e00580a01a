#pragma once

// Waves for the tests of the oversteps built from a wave.

#include "calclib/signal/VWave.h"

inline VPoint WavePoint(double coord, double value, std::int32_t dpp = 0)
{
    VPoint point;
    point.InitFull(coord, value, 0, 0, dpp, dpp + 1, dpp + 2, 50, 40, 100, 1000 + coord);
    return point;
}

// A wave from `from` to `to` metres covered by points every metre; it rises by height (falls when negative).
inline VWave MakeTestWave(double from, double to, double height)
{
    VWave wave;
    wave.first = WavePoint(from, 0, 1);
    wave.second = WavePoint(to, height, 4);
    for (double x = from - 1; x <= to + 1; ++x)
        wave.points.push_back(WavePoint(x, 0, static_cast<std::int32_t>(x)));
    return wave;
}

inline VSpeeds PF(int passenger, int freight)
{
    return VSpeeds(VSpeed(passenger), VSpeed(freight));
}
