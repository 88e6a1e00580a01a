#pragma once

// The rate of change of the measured unbalanced acceleration of a ride (PSI_REAL) for one train category, frame by
// frame. The parameter is read at every call.

#include <cstdint>
#include <memory>

#include "grlib/providers/VRideFrameData.h"

class VParameter;

class VPsiRealData : public VRideFrameData
{
public:
    // Loads PSI_REAL of the category (a VSpeedCategory); the data set throws its own error when it has none to
    // give. "Null pointer" for an empty data set.
    VPsiRealData(std::shared_ptr<VDataSet> dataSet, std::uint16_t category);

    std::uint64_t GetCount() const override;
    double GetY(std::uint64_t index) const override;
    // Over the values between the first and the last non-zero one; 0 without points.
    double GetMinY() const override;
    double GetMaxY() const override;

private:
    // The data set's member of the category, which lives as long as the data set.
    VParameter* parameter = nullptr;
};
