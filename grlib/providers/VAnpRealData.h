#pragma once

// The unbalanced acceleration of one train category measured along a ride (ANP_REAL): point i is frame i, x its
// coordinate, y the acceleration, m/s².

#include <cstdint>
#include <memory>

#include "grlib/providers/VAnpRideData.h"

class VParameter;

// Reads the data set's series of the category on every call, so it follows a reload of the series.
class VAnpRealData : public VAnpRideData
{
public:
    // Loads ANP_REAL for the category and takes its text as the name; "Null pointer" for an empty data set.
    VAnpRealData(std::shared_ptr<VDataSet> dataSet, std::int32_t category);

    std::uint64_t GetCount() const override;
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    // Over the values between the first and the last non-zero one; 0 when there is none.
    double GetMinY() const override;
    double GetMaxY() const override;

    void SetSpeed(std::int32_t value) override;

private:
    VParameter& Series() const;
};
