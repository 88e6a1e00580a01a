/*
 * Slides a window of points along the track and turns each point that leaves at its front into one
 * output, whose value is the slope a subclass computes over the whole window. Put emits and drops
 * first and appends the new point last, so the slope never includes the point that pushed the
 * others out, and the flag counts stay in step with the window.
 */
#include "calclib/signal/VFindLSQ.h"

#include <cmath>
#include <limits>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"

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
    // With a window length of 10 and points at 0, 5 and 10, a point at 16 emits twice, for 0 to 10
    // and for 5 to 10, and stops at 10, which is only 6 away.
    while (!window.empty() && std::fabs(point.coord - window.front().coord) > windowLength)
    {
        // The upper middle for an even count gives the coordinate and the fields after the flags.
        VPoint out = window[window.size() / 2];
        out.value = Slope(window);
        out.corrupt = corruptCount > 0 ? 1 : 0;
        out.sideway = sidewayCount > 0 ? 1 : 0;
        Emit(out);
        Count(window.front(), -1);
        window.pop_front();
    }
    window.push_back(point);
    Count(point, 1);
}

void VSlopeWindowFinder::Count(const VPoint& point, int step)
{
    if (point.corrupt != 0)
        corruptCount += step;
    if (point.sideway != 0)
        sidewayCount += step;
}

VFindLSQ::VFindLSQ(double windowLength) : VSlopeWindowFinder(windowLength, L"VFindLSQ") {}

double VFindLSQ::Slope(const VPointSequence& window) const
{
    double sumX = 0.0;
    double sumY = 0.0;
    double sumX2 = 0.0;
    double sumXY = 0.0;
    for (const VPoint& point : window)
    {
        sumX += point.coord;
        sumY += point.value;
        sumX2 += point.coord * point.coord;
        sumXY += point.coord * point.value;
    }
    const double n = static_cast<double>(window.size());
    double denominator = n * sumX2 - sumX * sumX;
    // All points at one coordinate: the epsilon keeps the slope finite.
    if (denominator == 0.0)
        denominator = std::numeric_limits<double>::epsilon();
    // For the points (0, 1), (1, 3) and (2, 5) this is (3 * 13 - 3 * 9) / (3 * 5 - 3 * 3) = 12 / 6
    // = 2.
    return (n * sumXY - sumX * sumY) / denominator;
}

VFindOtvod::VFindOtvod(double windowLength) : VSlopeWindowFinder(windowLength, L"VFindOtvod") {}

double VFindOtvod::Slope(const VPointSequence& window) const
{
    return (window.back().value - window.front().value) / (window.back().coord - window.front().coord);
}
