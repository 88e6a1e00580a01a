#pragma once

// The base of the providers whose points come in ascending x: search by x, the x extremes from the end points,
// y at any x and the points visible in an x window, all read through GetX on every call (nothing is cached).

#include "grlib/providers/VDataProvider.h"

// The points of the smallest and of the largest y of a run of points; a NaN y is never an extreme unless the run
// holds nothing else.
struct VYExtremeIndices
{
    std::uint64_t min = 0;
    std::uint64_t max = 0;
};

// The extremes of the y that yAt(i) answers for i in [from, to) (from < to), each the first point of its value.
// The values are walked in passes that the compiler can keep in vector registers: the extremes first, then their
// first places.
template <class YAt> VYExtremeIndices FindExtremesOf(const YAt& yAt, std::uint64_t from, std::uint64_t to)
{
    std::uint64_t start = from;
    while (start + 1 < to && yAt(start) != yAt(start))
        ++start;
    auto minY = yAt(start);
    auto maxY = minY;
    for (std::uint64_t i = start + 1; i < to; ++i)
    {
        const auto y = yAt(i);
        minY = y < minY ? y : minY;
        maxY = maxY < y ? y : maxY;
    }
    VYExtremeIndices found{start, start};
    for (std::uint64_t i = start; i < to; ++i)
        if (yAt(i) == minY)
        {
            found.min = i;
            break;
        }
    for (std::uint64_t i = start; i < to; ++i)
        if (yAt(i) == maxY)
        {
            found.max = i;
            break;
        }
    return found;
}

// Subclasses guarantee that GetX(i) does not decrease with i; on unordered data the searches are undefined.
class VXOrderedDataProvider : public VDataProvider
{
public:
    // The smaller of the first and the last x; 0 without points.
    double GetMinX() const override;
    // The larger of the first and the last x; 0 without points.
    double GetMaxX() const override;
    // A point with an x extent holds its y over the extent; between plain points y runs on the straight line
    // through the neighbours; outside the data the end point's y holds. PROVIDER_NO_VALUE without points.
    double GetYAt(double x) const override;
    // One point beyond each edge of the window narrowed to the x limits (where there is one), so that a line
    // from the first to the last reaches the window's edges. The limits' closed-end flags are not looked at.
    std::vector<std::uint64_t> GetVisibleRange(double left, double top, double right, double bottom) const override;
    // The indices to draw of GetVisibleRange when the window [left, right] is `columns` device columns wide, in
    // ascending order. While the range holds at most two points a column, every index of it; otherwise its first
    // and last index and, of the points of each column, the one with the smallest and the one with the largest
    // y, so that a line through them covers on screen what a line through every point would. The time goes with
    // the points in the window, read once each.
    std::vector<std::uint64_t> GetColumnPoints(double left, double top, double right, double bottom,
                                               std::uint32_t columns) const;

    // The last point whose x is strictly below x, clamped to the ends; PROVIDER_NO_INDEX without points.
    std::uint64_t FindBefore(double x) const;
    // The first point whose x is strictly above x, clamped to the ends; PROVIDER_NO_INDEX without points.
    std::uint64_t FindAfter(double x) const;

protected:
    // The extremes of the points [from, to) (from < to) for GetColumnPoints. Here through GetY; a provider whose y
    // are an array reads the array with FindExtremesOf, which the column reduction of long rides needs to keep up.
    virtual VYExtremeIndices FindYExtremes(std::uint64_t from, std::uint64_t to) const;
};
