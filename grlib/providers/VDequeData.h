#pragma once

// Point lists that their creator fills: the ride graph sheets refill them page by page with computed series.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include "grlib/providers/VPointRecordData.h"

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

// Points in the order added, in Records (a deque or a vector of VPointRecord); not required to ascend in x.
template <class Records> class VFilledPointData : public VPointRecordData<VDataProvider, Records>
{
public:
    // Zero extents and no label; a one-byte flag becomes the flags word as it is.
    void AddPoint(double x, double y, std::uint64_t flags) { AddPoint(x, 0, y, 0, std::wstring(), flags); }
    void AddPoint(double x, double sizeX, double y, double sizeY, const std::wstring& label, std::uint64_t flags)
    {
        this->points.push_back(VPointRecord{x, y, sizeX, sizeY, label, flags});
        extremes.Widen(y);
    }
    // Removes the points; the y extremes stay as they were.
    void Clear() { this->points.clear(); }

    double GetMinY() const override { return extremes.min; }
    double GetMaxY() const override { return extremes.max; }

private:
    VYExtremes extremes;
};

// Shows the records' extents and labels.
class VDequeData : public VFilledPointData<std::deque<VPointRecord>>
{
public:
    double GetSizeX(std::uint64_t index) const override { return points.at(index).sizeX; }
    double GetSizeY(std::uint64_t index) const override { return points.at(index).sizeY; }
    std::wstring GetLabel(std::uint64_t index) const override { return points.at(index).label; }
};
