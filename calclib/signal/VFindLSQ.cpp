#include "calclib/signal/VFindLSQ.h"

#include <cmath>
#include <limits>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/RunningStatistics.h"

VSlopeWindowFinder::VSlopeWindowFinder(double windowLength, const wchar_t* name)
    : windowLength(windowLength), name(name)
{
}

VSlopeWindowFinder::~VSlopeWindowFinder()
{
    // A full window at the end is normal; undrained output is not.
    if (!IsEmpty())
        VLogStream(LogLevelError) << name << L": output buffer is not empty";
}

void VSlopeWindowFinder::Put(const VPoint& point)
{
    while (!window.empty() && std::fabs(point.coord - window.front().coord) > windowLength)
    {
        // The upper middle for an even count gives the coordinate and the fields after the flags.
        VPoint out = window[window.size() / 2];
        out.value = Slope(window);
        out.corrupt = 0;
        out.sideway = 0;
        for (const VPoint& inside : window)
        {
            out.corrupt |= inside.corrupt != 0 ? 1 : 0;
            out.sideway |= inside.sideway != 0 ? 1 : 0;
        }
        Emit(out);
        window.pop_front();
    }
    window.push_back(point);
}

VFindLSQ::VFindLSQ(double windowLength) : VSlopeWindowFinder(windowLength, L"VFindLSQ") {}

double VFindLSQ::Slope(const VPointSequence& window) const
{
    VRegressionWindow sums;
    for (const VPoint& point : window)
        sums.Add(point.CopyXY());
    const double n = static_cast<double>(sums.Count());
    double denominator = n * sums.sumX2 - sums.sumX * sums.sumX;
    // All points at one coordinate: the epsilon keeps the slope finite.
    if (denominator == 0.0)
        denominator = std::numeric_limits<double>::epsilon();
    return (n * sums.sumXY - sums.sumX * sums.sumY) / denominator;
}

VFindOtvod::VFindOtvod(double windowLength) : VSlopeWindowFinder(windowLength, L"VFindOtvod") {}

double VFindOtvod::Slope(const VPointSequence& window) const
{
    return (window.back().value - window.front().value) / (window.back().coord - window.front().coord);
}
