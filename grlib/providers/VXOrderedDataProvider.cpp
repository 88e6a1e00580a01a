#include "grlib/providers/VXOrderedDataProvider.h"

#include <algorithm>

#include "baselib/geometry/PlaneGeometry.h"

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
    const std::uint64_t count = GetCount();
    if (count == 0)
        return PROVIDER_NO_INDEX;
    if (x <= GetX(0))
        return 0;
    if (x >= GetX(count - 1))
        return count - 1;
    // GetX(lo) < x <= GetX(hi) throughout.
    std::uint64_t lo = 0;
    std::uint64_t hi = count - 1;
    while (hi - lo > 1)
    {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (GetX(mid) < x)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

std::uint64_t VXOrderedDataProvider::FindAfter(double x) const
{
    const std::uint64_t count = GetCount();
    if (count == 0)
        return PROVIDER_NO_INDEX;
    if (x <= GetX(0))
        return 0;
    if (x >= GetX(count - 1))
        return count - 1;
    // GetX(lo) <= x < GetX(hi) throughout.
    std::uint64_t lo = 0;
    std::uint64_t hi = count - 1;
    while (hi - lo > 1)
    {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (x < GetX(mid))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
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
