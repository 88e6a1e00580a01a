/*
 * Holds hand-written points and serves them through the ordered provider interface, so that a
 * graph element can be drawn from known data. A test fills a list of points, the provider answers
 * each getter from the entry at the index asked for, and nothing is computed or sorted on the way.
 */
#pragma once

// What the graph element tests draw with: their canvas and a provider of points given by hand.

#include <cstdint>
#include <string>
#include <vector>

#include "grlib/elements/tests/VTestCanvas.h"
#include "grlib/providers/VXOrderedDataProvider.h"

namespace graphtest
{
struct VTestPoint
{
    // Every argument has a default and the constructor is not explicit, so a braced list such as
    // {100, 0.5} becomes a point with the rest zero or empty.
    VTestPoint(double x = 0, double y = 0, std::uint64_t flags = 0, std::wstring label = {}, double sizeX = 0,
               double sizeY = 0, std::wstring shortLabel = {})
        : x(x), y(y), flags(flags), label(std::move(label)), sizeX(sizeX), sizeY(sizeY),
          shortLabel(std::move(shortLabel))
    {
    }

    double x = 0;
    double y = 0;
    std::uint64_t flags = 0;
    std::wstring label;
    double sizeX = 0;
    double sizeY = 0;
    std::wstring shortLabel;
};

// Points in the order given: ascending x for the ordered search.
class VTestPointProvider : public VXOrderedDataProvider
{
public:
    explicit VTestPointProvider(std::vector<VTestPoint> points = {}) : points(std::move(points)) {}
    std::uint64_t GetCount() const override { return points.size(); }
    // The getters use at(), so an index past the end throws std::out_of_range instead of reading
    // beyond the list.
    double GetX(std::uint64_t i) const override { return points.at(i).x; }
    double GetY(std::uint64_t i) const override { return points.at(i).y; }
    double GetSizeX(std::uint64_t i) const override { return points.at(i).sizeX; }
    double GetSizeY(std::uint64_t i) const override { return points.at(i).sizeY; }
    std::uint64_t GetFlags(std::uint64_t i) const override { return points.at(i).flags; }
    std::wstring GetLabel(std::uint64_t i) const override { return points.at(i).label; }
    std::wstring GetShortLabel(std::uint64_t i) const override { return points.at(i).shortLabel; }

    // Public so that a test can alter the data after construction. Such changes must keep x
    // ascending.
    std::vector<VTestPoint> points;
};

} // namespace graphtest
