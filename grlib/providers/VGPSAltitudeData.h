#pragma once

// The GPS altitude of every frame of a ride, multiplied by 100 (metres to centimetres), over the frame's
// coordinate.

#include <cstdint>
#include <memory>

#include "calclib/params/VTemplateParameter.h"
#include "grlib/providers/VRideFrameData.h"

class VGPSAltitudeData : public VRideFrameData
{
public:
    // Loads ABS_COORD and GPS_ALTITUDE; "Null pointer" for an empty data set.
    explicit VGPSAltitudeData(std::shared_ptr<VDataSet> dataSet);

    std::uint64_t GetCount() const override;
    double GetY(std::uint64_t index) const override;
    // Over all values; without values the no-value marker times 100 (+infinity) and its negative.
    double GetMinY() const override;
    double GetMaxY() const override;

private:
    VTemplateParameter<double>* altitude = nullptr;
};
