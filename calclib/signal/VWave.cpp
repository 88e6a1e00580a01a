#include "calclib/signal/VWave.h"

#include <algorithm>

VWavePtr MakeWave(const VPoint& a, const VPoint& b, const VPointSequence& source)
{
    auto wave = std::make_shared<VWave>();
    wave->first = a;
    wave->second = b;
    const double from = std::min(a.coord, b.coord) - 1.0;
    const double to = std::max(a.coord, b.coord) + 1.0;
    for (const VPoint& point : source)
    {
        if (point.coord >= from && point.coord <= to)
            wave->points.push_back(point);
    }
    return wave;
}
