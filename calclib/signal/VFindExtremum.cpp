#include "calclib/signal/VFindExtremum.h"

#include <algorithm>
#include <cmath>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"

VFindExtremum::VFindExtremum(double halfWindow, double bufferLength)
    : halfWindow(halfWindow), bufferLength(bufferLength)
{
}

VFindExtremum::~VFindExtremum()
{
    if (!buffer.empty())
        VLogStream(LogLevelError) << L"VFindExtremum: input buffer is not empty";
    if (!IsEmpty())
        VLogStream(LogLevelError) << L"VFindExtremum: output buffer is not empty";
}

double VFindExtremum::Span() const
{
    return buffer.empty() ? 0.0 : std::fabs(buffer.back().coord - buffer.front().coord);
}

void VFindExtremum::Put(const VPoint& point)
{
    buffer.push_back(point);
    if (Span() > bufferLength)
        ExamineOne();
    while (Span() > 2 * bufferLength)
        buffer.pop_front();
}

void VFindExtremum::Clear()
{
    while (!buffer.empty())
    {
        if (Span() > halfWindow)
            ExamineOne();
        buffer.pop_front();
    }
}

void VFindExtremum::ExamineOne()
{
    auto examined = [this](double x)
    { return lower && upper && x >= std::min(*lower, *upper) && x <= std::max(*lower, *upper); };
    std::size_t candidate = 0;
    while (candidate < buffer.size() && examined(buffer[candidate].coord))
        ++candidate;
    if (candidate == buffer.size())
        return;
    const double x = buffer[candidate].coord;
    lower = lower ? std::min(*lower, x) : x;
    upper = upper ? std::max(*upper, x) : x;
    const std::int32_t sign = Classify(candidate);
    if (sign == 0)
        return;
    auto extremum = std::make_shared<VExtremum>();
    extremum->point = buffer[candidate];
    extremum->points = buffer;
    extremum->sign = sign;
    Emit(extremum);
}

std::int32_t VFindExtremum::Classify(std::size_t candidate) const
{
    const VPoint& c = buffer[candidate];
    // The window: points before within the half-window (inclusive), points after closer than it.
    std::size_t left = candidate;
    while (left > 0 && std::fabs(buffer[left - 1].coord - c.coord) <= halfWindow)
        --left;
    std::size_t right = candidate + 1;
    while (right < buffer.size() && std::fabs(buffer[right].coord - c.coord) < halfWindow)
        ++right;
    const std::size_t leftCount = candidate - left;
    const std::size_t rightCount = right - candidate - 1;
    if (leftCount < 2 || rightCount < 2)
        return 0;
    for (std::size_t k = left; k < right; ++k)
    {
        if (buffer[k].corrupt != 0)
            return 0;
    }
    auto all = [&](std::size_t from, std::size_t to, auto test)
    {
        for (std::size_t k = from; k < to; ++k)
        {
            if (!test(buffer[k].value))
                return false;
        }
        return true;
    };
    const double v = c.value;
    auto ge = [v](double w) { return w >= v; };
    auto gt = [v](double w) { return w > v; };
    auto le = [v](double w) { return w <= v; };
    auto lt = [v](double w) { return w < v; };
    if ((all(left, candidate, ge) && all(candidate + 1, right, gt)) ||
        (all(left, candidate, gt) && all(candidate + 1, right, ge)))
        return -1;
    if ((all(left, candidate, le) && all(candidate + 1, right, lt)) ||
        (all(left, candidate, lt) && all(candidate + 1, right, le)))
        return 1;
    return 0;
}
