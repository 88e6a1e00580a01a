#pragma once

// A point list in a vector, filled by its creator; its points have no extents or labels.

#include <cstdint>
#include <string>
#include <vector>

#include "grlib/providers/VDequeData.h"

class VVectorData : public VDataProvider
{
public:
    // Zero extents and no label; a one-byte flag becomes the flags word as it is.
    void AddPoint(double x, double y, std::uint64_t flags);
    void AddPoint(double x, double sizeX, double y, double sizeY, const std::wstring& label, std::uint64_t flags);
    void Reserve(std::size_t count) { points.reserve(count); }
    // Removes the points; the y extremes stay as they were.
    void Clear() { points.clear(); }

    // Every index accessor raises std::out_of_range at or past the count.
    std::uint64_t GetCount() const override { return points.size(); }
    double GetX(std::uint64_t index) const override { return points.at(index).x; }
    double GetY(std::uint64_t index) const override { return points.at(index).y; }
    std::uint64_t GetFlags(std::uint64_t index) const override { return points.at(index).flags; }
    // x of the first and of the last point; 0 without points.
    double GetMinX() const override { return points.empty() ? 0 : points.front().x; }
    double GetMaxX() const override { return points.empty() ? 0 : points.back().x; }
    double GetMinY() const override { return extremes.min; }
    double GetMaxY() const override { return extremes.max; }

private:
    std::vector<VPointRecord> points;
    VYExtremes extremes;
};
