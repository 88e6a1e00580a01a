#pragma once

// The stretches of a ride recorded into one PPR file (the rail-profile image files of the PPR system), each
// labelled with the file's name and its first and last frame code.

#include <deque>
#include <memory>

#include "grlib/providers/VPointRecordData.h"
#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VLsfNamesData : public VXOrderedDataProvider
{
public:
    // Loads ABS_COORD, PPR_FILE_CODE and PPR_KADR_CODE; no stretches when PPR_FILE_CODE has no data.
    // "Null pointer" without a ride.
    explicit VLsfNamesData(std::shared_ptr<VDataSet> dataSet);

    // Every index accessor raises std::out_of_range at or past the count.
    std::uint64_t GetCount() const override { return stretches.size(); }
    double GetX(std::uint64_t index) const override { return stretches.at(index).x; }
    double GetY(std::uint64_t index) const override { return stretches.at(index).y; }
    double GetSizeX(std::uint64_t index) const override { return stretches.at(index).sizeX; }
    double GetSizeY(std::uint64_t index) const override { return stretches.at(index).sizeY; }
    std::wstring GetLabel(std::uint64_t index) const override { return stretches.at(index).label; }
    // Start of the first stretch and end of the last; 0 without stretches.
    double GetMinX() const override;
    double GetMaxX() const override;

private:
    void AddStretch(std::uint64_t first, std::uint64_t last);

    std::shared_ptr<VDataSet> dataSet;
    std::deque<VPointRecord> stretches;
};
