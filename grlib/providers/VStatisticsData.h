#pragma once

// The picket statistics of a ride (STATISTICS) as sections: each picket from its start along its length at the
// height of one statistic of one parameter. The statistics hold a pair for each of PIT_LEFT, PIT_RIGHT,
// RICH_LEFT, RICH_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT, PPR_POD_LEFT and PPR_POD_RIGHT; kind 1 takes the first of the
// pair (the mean), any other kind the second (the deviation); any other parameter gives 0 everywhere.

#include <cstdint>
#include <memory>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;
struct VStatData;

class VStatisticsData : public VXOrderedDataProvider
{
public:
    // Loads STATISTICS and finds the y range over all sections; "Null pointer" for an empty data set.
    VStatisticsData(std::shared_ptr<VDataSet> dataSet, std::int32_t code, std::int32_t kind);

    std::uint64_t GetCount() const override;
    // std::out_of_range past the sections.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override;
    // As found at construction: PROVIDER_NO_VALUE and its negative without sections.
    double GetMinY() const override { return minY; }
    double GetMaxY() const override { return maxY; }
    // The start of the first section and the end of the last; 0 without sections.
    double GetMinX() const override;
    double GetMaxX() const override;

private:
    const VStatData& Section(std::uint64_t index) const;
    double StatisticOf(const VStatData& section) const;

    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
    std::int32_t kind;
    double minY = PROVIDER_NO_VALUE;
    double maxY = -PROVIDER_NO_VALUE;
};
