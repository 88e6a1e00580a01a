#include "grlib/providers/VXOrderedDataProvider.h"

#include <algorithm>
#include <cmath>

#include "baselib/geometry/PlaneGeometry.h"

namespace
{

// Two points around x: both the end point for an x at or beyond it, else neighbours lo and hi = lo + 1 with
// inLower(GetX(lo)) and !inLower(GetX(hi)); both PROVIDER_NO_INDEX without points.
struct VBracket
{
    std::uint64_t lo;
    std::uint64_t hi;
};

template <class InLower> VBracket Bracket(const VDataProvider& provider, double x, InLower inLower)
{
    const std::uint64_t count = provider.GetCount();
    if (count == 0)
        return {PROVIDER_NO_INDEX, PROVIDER_NO_INDEX};
    if (x <= provider.GetX(0))
        return {0, 0};
    if (x >= provider.GetX(count - 1))
        return {count - 1, count - 1};
    std::uint64_t lo = 0;
    std::uint64_t hi = count - 1;
    while (hi - lo > 1)
    {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (inLower(provider.GetX(mid)))
            lo = mid;
        else
            hi = mid;
    }
    return {lo, hi};
}

// The first index in [from, to] whose x is not below x; to + 1 when there is none.
std::uint64_t LowerBound(const VDataProvider& provider, std::uint64_t from, std::uint64_t to, double x)
{
    std::uint64_t lo = from;
    std::uint64_t hi = to + 1;
    while (lo < hi)
    {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (provider.GetX(mid) < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// LowerBound for an x expected near from: the bracket doubles from there before the bisection, so that the column
// bounds of a long window read a few neighbouring points each instead of bisecting the rest of the window.
std::uint64_t NearLowerBound(const VDataProvider& provider, std::uint64_t from, std::uint64_t to, double x)
{
    std::uint64_t lo = from;
    std::uint64_t step = 1;
    while (lo + step <= to && provider.GetX(lo + step) < x)
    {
        lo += step;
        step *= 2;
    }
    return LowerBound(provider, lo, std::min(to, lo + step), x);
}

} // namespace

double VXOrderedDataProvider::GetMinX() const
{
    const std::uint64_t count = GetCount();
    if (count == 0)
        return 0;
    return std::min(GetX(0), GetX(count - 1));
}

double VXOrderedDataProvider::GetMaxX() const
{
    const std::uint64_t count = GetCount();
    if (count == 0)
        return 0;
    return std::max(GetX(0), GetX(count - 1));
}

std::uint64_t VXOrderedDataProvider::FindBefore(double x) const
{
    // GetX(lo) < x <= GetX(hi).
    return Bracket(*this, x, [x](double pointX) { return pointX < x; }).lo;
}

std::uint64_t VXOrderedDataProvider::FindAfter(double x) const
{
    // GetX(lo) <= x < GetX(hi).
    return Bracket(*this, x, [x](double pointX) { return !(x < pointX); }).hi;
}

double VXOrderedDataProvider::GetYAt(double x) const
{
    if (GetCount() == 0)
        return PROVIDER_NO_VALUE;
    const std::uint64_t before = FindBefore(x);
    const std::uint64_t after = FindAfter(x);
    // A NaN extent counts as an extent.
    if (!(GetSizeX(before) == 0) || before == after)
        return GetY(before);
    const VLineEquation line = LineByTwoPoints({GetX(before), GetY(before)}, {GetX(after), GetY(after)});
    return LineYAtX(line, x);
}

std::vector<std::uint64_t> VXOrderedDataProvider::GetVisibleRange(double left, double, double right, double) const
{
    const std::uint64_t count = GetCount();
    if (count == 0)
        return {};
    const zel::interval<double>& limits = GetXLimits();
    const std::uint64_t first = FindBefore(std::max(left, limits.left));
    const std::uint64_t last = FindAfter(std::min(right, limits.right));
    if (first >= count || last >= count)
        return {};
    return {first, last};
}

std::vector<std::uint64_t> VXOrderedDataProvider::GetColumnPoints(double left, double top, double right, double bottom,
                                                                  std::uint32_t columns) const
{
    const std::vector<std::uint64_t> range = GetVisibleRange(left, top, right, bottom);
    if (range.size() != 2 || range[0] > range[1])
        return {};
    const std::uint64_t first = range[0];
    const std::uint64_t last = range[1];
    std::vector<std::uint64_t> indices;
    if (last - first < 2 * static_cast<std::uint64_t>(columns) || !(right > left))
    {
        for (std::uint64_t i = first; i <= last; ++i)
            indices.push_back(i);
        return indices;
    }
    indices.reserve(2 * static_cast<std::size_t>(columns) + 2);
    indices.push_back(first);
    // Column c takes the points with x in [left + c·width, left + (c + 1)·width), the last one up to right; the
    // end points of the range stay apart, as they lie at or beyond the window's edges.
    const double width = (right - left) / columns;
    std::uint64_t from = LowerBound(*this, first + 1, last - 1, left);
    for (std::uint32_t c = 0; c < columns && from < last; ++c)
    {
        const std::uint64_t to = c + 1 == columns
                                     ? NearLowerBound(*this, from, last - 1, std::nextafter(right, PROVIDER_NO_VALUE))
                                     : NearLowerBound(*this, from, last - 1, left + width * (c + 1));
        if (from < to)
        {
            const VYExtremeIndices found = FindYExtremes(from, to);
            const std::uint64_t lower = std::min(found.min, found.max);
            const std::uint64_t upper = std::max(found.min, found.max);
            if (indices.back() != lower)
                indices.push_back(lower);
            if (upper != lower)
                indices.push_back(upper);
        }
        from = to;
    }
    if (indices.back() != last)
        indices.push_back(last);
    return indices;
}

VYExtremeIndices VXOrderedDataProvider::FindYExtremes(std::uint64_t from, std::uint64_t to) const
{
    return FindExtremesOf([this](std::uint64_t i) { return GetY(i); }, from, to);
}
