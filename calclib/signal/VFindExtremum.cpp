#include "calclib/signal/VFindExtremum.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    // lower <= upper once set, or both are NaN and nothing lies inside.
    auto examined = [this](double x) { return anyExamined && x >= lower && x <= upper; };
    // The examined range only grows, so the points of the prefix stay inside it.
    std::size_t candidate = examinedPrefix;
    while (candidate < buffer.size() && examined(buffer[candidate].coord))
        ++candidate;
    examinedPrefix = candidate;
    if (candidate == buffer.size())
        return;
    const double x = buffer[candidate].coord;
    lower = anyExamined ? std::min(lower, x) : x;
    upper = anyExamined ? std::max(upper, x) : x;
    anyExamined = true;
    const std::int32_t sign = Classify(candidate);
    if (sign == 0)
        return;
    auto extremum = std::make_shared<VExtremum>();
    extremum->point = buffer[candidate];
    extremum->points = buffer.Span();
    extremum->pointsOrder = BufferOrder();
    extremum->sign = sign;
    Emit(std::move(extremum));
}

namespace
{
// Whether every value of one side of a candidate of value v so far is >= v, > v, <= v, < v; a NaN fails all four.
struct VSideOrder
{
    explicit VSideOrder(double v) : v(v) {}

    // False for a corrupt point, which makes the candidate no extremum.
    bool Take(const VPoint& point)
    {
        if (point.corrupt != 0)
            return false;
        atLeast = atLeast && point.value >= v;
        above = above && point.value > v;
        atMost = atMost && point.value <= v;
        below = below && point.value < v;
        return true;
    }

    double v;
    bool atLeast = true;
    bool above = true;
    bool atMost = true;
    bool below = true;
};
} // namespace

std::int32_t VFindExtremum::Classify(std::size_t candidate) const
{
    const VPoint& c = buffer[candidate];
    const double x = c.coord;
    const double v = c.value;
    if (c.corrupt != 0 || candidate == 0 || candidate + 1 == buffer.size())
        return 0;
    // A value between its two neighbours' is neither: the neighbours are in the window, or a side is empty.
    const double before = buffer[candidate - 1].value;
    const double after = buffer[candidate + 1].value;
    if ((before < v && after > v) || (before > v && after < v))
        return 0;
    // The walks stop as soon as neither a minimum nor a maximum can come out.
    VSideOrder left(v);
    // The points before within the half-window (inclusive).
    std::size_t first = candidate;
    for (; first > 0 && std::fabs(buffer[first - 1].coord - x) <= halfWindow; --first)
    {
        if (!left.Take(buffer[first - 1]) || (!left.atLeast && !left.atMost))
            return 0;
    }
    if (candidate - first < 2)
        return 0;
    bool minimum = true;
    bool maximum = true;
    VSideOrder right(v);
    // The points after closer than the half-window.
    std::size_t last = candidate + 1;
    for (; last < buffer.size() && std::fabs(buffer[last].coord - x) < halfWindow; ++last)
    {
        if (!right.Take(buffer[last]))
            return 0;
        minimum = (left.atLeast && right.above) || (left.above && right.atLeast);
        maximum = (left.atMost && right.below) || (left.below && right.atMost);
        if (!minimum && !maximum)
            return 0;
    }
    if (last - candidate - 1 < 2)
        return 0;
    return minimum ? -1 : maximum ? 1 : 0;
}
