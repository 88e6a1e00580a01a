#pragma once

// The kilometre posts and pickets of the passport as sections along the absolute coordinate, labelled with their
// numbers: the coordinate grid and the kilometre and picket bands draw from it.

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/types/VRange.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VAprinfo;

// Flags of a coordinate point (low 32 bits); a picket carries its position in its kilometre in the high 32 bits.
enum : std::uint64_t
{
    COORDINATE_KM_BY_FIVE = 0,
    COORDINATE_KM = 1,
    COORDINATE_PICKET = 2,
    COORDINATE_FIRST_KM = 3,
    COORDINATE_LAST_KM = 4,
};

class VCoordinatesData : public VXOrderedDataProvider
{
public:
    // The kilometres overlapping the range (uncut), each followed by its pickets of non-zero length.
    VCoordinatesData(const VAprinfo& aprinfo, const zel::interval<double>& range);

    // Every index accessor raises std::out_of_range at or past the count.
    std::uint64_t GetCount() const override { return xs.size(); }
    double GetX(std::uint64_t index) const override { return xs.at(index); }
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override { return sizes.at(index); }
    std::uint64_t GetFlags(std::uint64_t index) const override { return flags.at(index); }
    std::wstring GetLabel(std::uint64_t index) const override { return labels.at(index); }
    // No y range: the largest double, then the lowest.
    double GetMinY() const override;
    double GetMaxY() const override;

private:
    void Append(double x, double size, std::uint64_t flag, std::wstring label);

    std::deque<double> xs;
    std::deque<double> sizes;
    std::deque<std::uint64_t> flags;
    std::deque<std::wstring> labels;
};
