#pragma once

// The profile marks of the passport over a ride: their coordinates and heights, cm, labelled "120 см". Those whose
// coordinate lies within the ride's first and last coordinate are kept at construction, in the passport's order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VProfileMarkData : public VXOrderedDataProvider
{
public:
    // "Null pointer" for an empty data set.
    explicit VProfileMarkData(std::shared_ptr<VDataSet> dataSet);

    std::uint64_t GetCount() const override { return xs.size(); }
    // std::out_of_range past the marks.
    double GetX(std::uint64_t index) const override { return xs.at(index); }
    double GetY(std::uint64_t index) const override { return heights.at(index); }
    std::wstring GetLabel(std::uint64_t index) const override;
    // The lowest and the highest mark; 0 without marks.
    double GetMinY() const override;
    double GetMaxY() const override;
    // The first and the last kept x; std::out_of_range without marks.
    double GetMinX() const override { return xs.at(0); }
    double GetMaxX() const override { return xs.at(xs.size() - 1); }

private:
    std::vector<double> xs;
    std::vector<float> heights;
};
