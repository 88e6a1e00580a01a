/*
 * Gives a graph one point for each stored GPS altitude value of a ride. The constructor loads the
 * series and keeps a pointer to it inside the data set, and later calls read through that pointer.
 * Values stay unscaled in the series and are scaled only on the way out.
 */
#include "grlib/providers/VGPSAltitudeData.h"

#include <algorithm>
#include <limits>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

namespace
{
constexpr double Scale = 100;
} // namespace

VGPSAltitudeData::VGPSAltitudeData(std::shared_ptr<VDataSet> dataSet) : VRideFrameData(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    // The x of every point; the series alone does not bring it.
    for (std::int32_t code : std::initializer_list<std::int32_t>{PRM_ABS_COORD, PRM_GPS_ALTITUDE})
        this->dataSet->Load(code);
    altitude = &this->dataSet->GetDoubleParameter(PRM_GPS_ALTITUDE);
}

std::uint64_t VGPSAltitudeData::GetCount() const
{
    return altitude->GetCount();
}

double VGPSAltitudeData::GetY(std::uint64_t index) const
{
    return altitude->GetItem(index) * Scale;
}

double VGPSAltitudeData::GetMinY() const
{
    // Rescans the series on every call and scales once at the end: values 1.5 and 2 give 150.
    double min = std::numeric_limits<double>::max();
    for (double value : altitude->GetValues())
        min = std::min(min, value);
    return min * Scale;
}

double VGPSAltitudeData::GetMaxY() const
{
    double max = -std::numeric_limits<double>::max();
    for (double value : altitude->GetValues())
        max = std::max(max, value);
    return max * Scale;
}
