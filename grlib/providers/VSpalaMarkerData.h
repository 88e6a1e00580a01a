#pragma once

// The sleeper labels read along a ride (RFID) as marks "ш" at the coordinates of their frames, at the height of a
// parameter chosen by the graph (0 without one). The marks take no part in fitting the y axis. The label list is
// read at every call.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/providers/VXOrderedDataProvider.h"

class VDataSet;

class VSpalaMarkerData : public VXOrderedDataProvider
{
public:
    // Loads ABS_COORD, RFID and the parameter of the code unless it is 0. "Null pointer" for an empty data set.
    VSpalaMarkerData(std::shared_ptr<VDataSet> dataSet, std::int32_t code);

    std::uint64_t GetCount() const override;
    // std::out_of_range past the labels.
    double GetX(std::uint64_t index) const override;
    // The parameter's value at the label's frame; 0 without a parameter or past its values.
    double GetY(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;
    double GetMinY() const override { return PROVIDER_NO_VALUE; }
    double GetMaxY() const override { return -PROVIDER_NO_VALUE; }

private:
    std::shared_ptr<VDataSet> dataSet;
    std::int32_t code;
};
