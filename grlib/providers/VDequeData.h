#pragma once

// Point lists that their creator fills: the ride graph sheets refill them page by page with computed series.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include "grlib/providers/VDataProvider.h"

struct VPointRecord
{
    double x = 0;
    double y = 0;
    double sizeX = 0;
    double sizeY = 0;
    std::wstring label;
    std::uint64_t flags = 0;
};

// The smallest and the largest y added so far; Clear of a list keeps them.
struct VYExtremes
{
    double min = PROVIDER_NO_VALUE;
    double max = -PROVIDER_NO_VALUE;

    void Widen(double y)
    {
        min = std::min(min, y);
        max = std::max(max, y);
    }
};

// Points in the order added; not required to ascend in x.
class VDequeData : public VDataProvider
{
public:
    // Zero extents and no label; a one-byte flag becomes the flags word as it is.
    void AddPoint(double x, double y, std::uint64_t flags);
    void AddPoint(double x, double sizeX, double y, double sizeY, const std::wstring& label, std::uint64_t flags);
    // Removes the points; the y extremes stay as they were.
    void Clear() { points.clear(); }

    // Every index accessor raises std::out_of_range at or past the count.
    std::uint64_t GetCount() const override { return points.size(); }
    double GetX(std::uint64_t index) const override { return points.at(index).x; }
    double GetY(std::uint64_t index) const override { return points.at(index).y; }
    double GetSizeX(std::uint64_t index) const override { return points.at(index).sizeX; }
    double GetSizeY(std::uint64_t index) const override { return points.at(index).sizeY; }
    std::uint64_t GetFlags(std::uint64_t index) const override { return points.at(index).flags; }
    std::wstring GetLabel(std::uint64_t index) const override { return points.at(index).label; }
    // x of the first and of the last point; 0 without points.
    double GetMinX() const override { return points.empty() ? 0 : points.front().x; }
    double GetMaxX() const override { return points.empty() ? 0 : points.back().x; }
    double GetMinY() const override { return extremes.min; }
    double GetMaxY() const override { return extremes.max; }

private:
    std::deque<VPointRecord> points;
    VYExtremes extremes;
};
