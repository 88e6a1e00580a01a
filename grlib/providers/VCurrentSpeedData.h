#pragma once

// The speed of the car in every frame of a ride, km/h, over the frame's coordinate.

#include <cstdint>
#include <memory>

#include "grlib/providers/VRideFrameData.h"

class VParameter;

class VCurrentSpeedData : public VRideFrameData
{
public:
    // Loads ABS_COORD and SPEED; "Null pointer" for an empty data set.
    explicit VCurrentSpeedData(std::shared_ptr<VDataSet> dataSet);

    std::uint64_t GetCount() const override;
    double GetY(std::uint64_t index) const override;
    // Over the speeds between the first and the last non-zero one.
    double GetMinY() const override;
    double GetMaxY() const override;

private:
    VParameter* speed = nullptr;
};
