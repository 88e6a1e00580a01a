#include "calclib/params/VKespParameter.h"

#include <stdexcept>
#include <string>

#include "c4flib/paramdesc/parameters.h"

namespace
{
template <class Frame> auto* FindGpsIn(Frame& frame, std::int32_t code)
{
    if (code < PRM_GPS_TIME || code > PRM_GPS_ALTITUDE)
        throw std::out_of_range("no GPS slot for parameter " + std::to_string(code));
    return &frame.gps[static_cast<std::size_t>(code - PRM_GPS_TIME)];
}

template <class Frame> auto* FindPprCodeIn(Frame& frame, std::int32_t code)
{
    switch (code)
    {
    case PRM_PPR_DPP:
        return &frame.pprCodes[0];
    case PRM_PPR_FILE_CODE:
        return &frame.pprCodes[1];
    case PRM_PPR_KADR_CODE:
        return &frame.pprCodes[2];
    default:
        break;
    }
    throw std::out_of_range("no PPR code slot for parameter " + std::to_string(code));
}

} // namespace

VKespParameter::VKespParameter()
{
    jaggyPlan.paramCode = PRM_JAGGY_PLAN;
    jaggyProfile.paramCode = PRM_JAGGY_PROFILE;
    jaggyAccelerationHorizontal.paramCode = PRM_JAGGY_ACCELERATION_HORIZONTAL;
    jaggyAccelerationVertical.paramCode = PRM_JAGGY_ACCELERATION_VERTICAL;
}

void VKespParameter::NoSlot(std::int32_t code)
{
    throw std::out_of_range("no frame slot for parameter " + std::to_string(code));
}

VConstDoubleChecker& VKespParameter::GpsSlot(std::int32_t code)
{
    return *FindGpsIn(*this, code);
}

const VConstDoubleChecker& VKespParameter::GpsSlot(std::int32_t code) const
{
    return *FindGpsIn(*this, code);
}

VConstIntChecker& VKespParameter::PprCodeSlot(std::int32_t code)
{
    return *FindPprCodeIn(*this, code);
}

const VConstIntChecker& VKespParameter::PprCodeSlot(std::int32_t code) const
{
    return *FindPprCodeIn(*this, code);
}
