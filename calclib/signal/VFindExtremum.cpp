#include "calclib/signal/VFindExtremum.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    PushBack(point);
    if (Span() > bufferLength)
        ExamineOne();
    while (Span() > 2 * bufferLength)
        PopFront();
}

void VFindExtremum::PushBack(const VPoint& point)
{
    if (!buffer.empty())
    {
        notRising += buffer.back().coord <= point.coord ? 0 : 1;
        notFalling += buffer.back().coord >= point.coord ? 0 : 1;
    }
    buffer.push_back(point);
}

std::int32_t VFindExtremum::BufferOrder() const
{
    return notRising == 0 ? 1 : notFalling == 0 ? -1 : 0;
}

void VFindExtremum::PopFront()
{
    if (buffer.size() >= 2)
    {
        notRising -= buffer[0].coord <= buffer[1].coord ? 0 : 1;
        notFalling -= buffer[0].coord >= buffer[1].coord ? 0 : 1;
    }
    buffer.pop_front();
    if (examinedPrefix > 0)
        --examinedPrefix;
}

void VFindExtremum::Clear()
{
    while (!buffer.empty())
    {
        if (Span() > halfWindow)
            ExamineOne();
        PopFront();
    }
}

void VFindExtremum::ExamineOne()
{
    auto examined = [this](double x)
    { return lower && upper && x >= std::min(*lower, *upper) && x <= std::max(*lower, *upper); };
    // The examined range only grows, so the points of the prefix stay inside it.
    std::size_t candidate = examinedPrefix;
    while (candidate < buffer.size() && examined(buffer[candidate].coord))
        ++candidate;
    examinedPrefix = candidate;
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
    extremum->points = buffer.Span();
    extremum->pointsOrder = BufferOrder();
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
    // One pass: the extremes of each side decide every "all values" test; a NaN anywhere fails them all.
    const double v = c.value;
    if (std::isnan(v))
        return 0;
    double minLeft = std::numeric_limits<double>::infinity();
    double maxLeft = -minLeft;
    double minRight = minLeft;
    double maxRight = maxLeft;
    for (std::size_t k = left; k < right; ++k)
    {
        const VPoint& point = buffer[k];
        if (point.corrupt != 0 || std::isnan(point.value))
            return 0;
        if (k < candidate)
        {
            minLeft = std::min(minLeft, point.value);
            maxLeft = std::max(maxLeft, point.value);
        }
        else if (k > candidate)
        {
            minRight = std::min(minRight, point.value);
            maxRight = std::max(maxRight, point.value);
        }
    }
    if ((minLeft >= v && minRight > v) || (minLeft > v && minRight >= v))
        return -1;
    if ((maxLeft <= v && maxRight < v) || (maxLeft < v && maxRight <= v))
        return 1;
    return 0;
}
