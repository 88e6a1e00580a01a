#include "grlib/providers/VXOrderedDataProvider.h"

#include <algorithm>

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
