#pragma once

// The point record of the providers that keep their points whole, and the accessors they share.

#include <cstdint>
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

// Points kept as records in Records (a deque or a vector of VPointRecord), over the provider base Base. The
// records' x, y and flags are answered here; whether the extents and the labels are shown is the subclass's.
template <class Base, class Records> class VPointRecordData : public Base
{
public:
    // Every index accessor raises std::out_of_range at or past the count.
    std::uint64_t GetCount() const override { return points.size(); }
    double GetX(std::uint64_t index) const override { return points.at(index).x; }
    double GetY(std::uint64_t index) const override { return points.at(index).y; }
    std::uint64_t GetFlags(std::uint64_t index) const override { return points.at(index).flags; }
    // x of the first and of the last point; 0 without points.
    double GetMinX() const override { return points.empty() ? 0 : points.front().x; }
    double GetMaxX() const override { return points.empty() ? 0 : points.back().x; }

protected:
    Records points;
};
