#pragma once

// The window ends of the points of a ride, on a coordinate of any shape.
//
// On an ascending coordinate (never decreasing, every value a number) the ends of a window are the coordinate
// lookups of its bounds (VAbsCoordData::FindIndex), as the window statistics have always taken them. A
// coordinate that goes back somewhere (a recorder that counts metres within the kilometre, a car that backs
// up, a damaged file) passes the same place more than once, and a lookup over the whole of it pairs ends from
// different passes, tens of thousands of points apart. There the window of a point is the points around it by
// position whose coordinate lies within the bounds:
// - inside the ascending stretch of the point the ends are the lookups over that stretch alone, so that a
//   stretch gets, where its windows lie within it, the values it gets as a ride of its own; where only points
//   that are not a number break the ascent (damaged frames) the lookup over the whole ride stands wherever it
//   lands on a neighbour of the bound inside the stretch, so that away from those points such a ride keeps the
//   values of an ascending one;
// - where the coordinate goes back between points that both lie within the bounds, the window goes on across
//   the step, up to the last point within the bounds, found by a search outward over a tree of the
//   coordinate's extremes;
// - an end that the coordinate does not reach before it steps back (or before the ride ends) lies outside the
//   ride: BAD_INDEX, or with clamping the nearest point that lies within.
// Every end costs a search of the logarithm of its window, whatever the coordinate does.
//
// The finder reads the coordinates it was made with, which must not change while it is used; it keeps the
// stretch of the last point asked for, so it is used by one thread, for points taken in order.

#include <cstdint>
#include <span>
#include <vector>

#include "calclib/params/VAbsCoordData.h"

// Points [head, tail) of a window; empty when head >= tail.
struct VWindowSpan
{
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
};

class VWindowFinder
{
public:
    explicit VWindowFinder(const VAbsCoordData& coords);

    bool IsAscending() const { return ascending; }
    // The lower end of the window [low, high] of point i: the lookup of low (a neighbour of it).
    std::uint64_t Start(std::uint64_t i, double low, double high, VClamp clamp) const
    {
        return ascending ? coords.FindIndex(low, clamp) : StartOffAscent(i, low, high, clamp);
    }
    // The upper end of the window: the lookup of high.
    std::uint64_t End(std::uint64_t i, double low, double high, VClamp clamp) const
    {
        return ascending ? coords.FindIndex(high, clamp) : EndOffAscent(i, low, high, clamp);
    }
    // The points around i by position with low <= c <= high, cut at the ends of the ride; empty when c_i
    // itself lies outside. Not for an ascending coordinate, whose callers run their own passes.
    VWindowSpan Within(std::uint64_t i, double low, double high) const;
    // The ascending stretch of point i: [first, last + 1).
    VWindowSpan StretchAround(std::uint64_t i) const;
    // Whether [a, b] lies within the ascending stretch of point i.
    bool InStretchOf(std::uint64_t i, std::uint64_t a, std::uint64_t b) const;

private:
    struct VStretch
    {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
    };

    // Start and End on a coordinate that is not ascending.
    std::uint64_t StartOffAscent(std::uint64_t i, double low, double high, VClamp clamp) const;
    std::uint64_t EndOffAscent(std::uint64_t i, double low, double high, VClamp clamp) const;
    const VStretch& StretchOf(std::uint64_t i) const;
    // The lookup of x (within the bounds of a window of a point of stretch s) inside that stretch.
    std::uint64_t FindInStretch(double x, VClamp clamp, const VStretch& s) const;
    // The last point at or before j (the first at or after it) outside [low, high]; BAD_INDEX when none.
    std::uint64_t LastOutside(std::uint64_t j, double low, double high) const;
    std::uint64_t FirstOutside(std::uint64_t j, double low, double high) const;
    void BuildTree() const;
    bool NodeOutside(std::uint64_t node, double low, double high) const;

    const VAbsCoordData& coords;
    std::span<const double> c;
    bool ascending = true;
    // The coordinates that are numbers never decrease: only points that are not a number break the ascent.
    bool numbersAscend = true;
    mutable VStretch stretch;
    mutable bool hasStretch = false;
    // Smallest and largest coordinate of each block of BLOCK points, as a complete binary tree: node 1 the
    // root, node k the parent of 2k and 2k + 1, the leaves from leaves on. A block with a coordinate that is
    // not a number holds -inf and +inf, so that it lies outside every window.
    mutable std::vector<double> lowest;
    mutable std::vector<double> highest;
    mutable std::uint64_t leaves = 0;
};
