#include "calclib/params/VKespParameter.h"

#include <stdexcept>
#include <string>

#include "c4flib/paramdesc/parameters.h"

namespace
{
template <class Frame> auto* FindIn(Frame& frame, std::int32_t code)
{
    switch (code)
    {
    case PRM_PIT_LEFT:
        return &frame.geometry[0];
    case PRM_PIT_RIGHT:
        return &frame.geometry[1];
    case PRM_RICH_LEFT:
        return &frame.geometry[2];
    case PRM_RICH_RIGHT:
        return &frame.geometry[3];
    case PRM_WIDTH:
        return &frame.geometry[4];
    case PRM_UNI_WEAR:
        return &frame.geometry[5];
    case PRM_WIDTH_FRONT:
        return &frame.geometry[6];
    case PRM_WIDTH_BACK:
        return &frame.geometry[7];
    case PRM_WEAR_LEFT:
        return &frame.geometry[8];
    case PRM_WEAR_RIGHT:
        return &frame.geometry[9];
    case PRM_TEMP_LEFT:
        return &frame.geometry[10];
    case PRM_TEMP_RIGHT:
        return &frame.geometry[11];
    case PRM_LEVEL:
        return &frame.geometry[14];
    case PRM_GRADIENT:
        return &frame.geometry[15];
    case PRM_USK_VERT:
        return &frame.geometry[16];
    case PRM_USK_HOR:
        return &frame.geometry[17];
    case PRM_USK_LINEAR:
        return &frame.geometry[18];
    case PRM_LATITUDE:
        return &frame.geometry[19];
    case PRM_LONGITUDE:
        return &frame.geometry[20];
    case PRM_CURV:
        return &frame.geometry[21];
    case PRM_KURS:
        return &frame.geometry[22];
    case PRM_KREN:
        return &frame.geometry[23];
    case PRM_TANGAGE:
        return &frame.geometry[24];
    // Uncoded slots of the short-irregularity group.
    case PRM_ZAZOR_LEFT:
        return &frame.shortIrregularities[0];
    case PRM_ZAZOR_RIGHT:
        return &frame.shortIrregularities[1];
    case PRM_RA_TEMP_LEFT:
        return &frame.shortIrregularities[2];
    case PRM_RA_TEMP_RIGHT:
        return &frame.shortIrregularities[3];
    case PRM_RA_ZAZOR_LEFT:
        return &frame.shortIrregularities[4];
    case PRM_RA_ZAZOR_RIGHT:
        return &frame.shortIrregularities[5];
    case PRM_MAG_ZAZOR_LEFT:
        return &frame.shortIrregularities[12];
    case PRM_MAG_ZAZOR_RIGHT:
        return &frame.shortIrregularities[13];
    case PRM_SHNL02:
        return &frame.shortIrregularities[6];
    case PRM_SHNR02:
        return &frame.shortIrregularities[7];
    case PRM_SHNL07:
        return &frame.shortIrregularities[8];
    case PRM_SHNR07:
        return &frame.shortIrregularities[9];
    case PRM_SHNL15:
        return &frame.shortIrregularities[10];
    case PRM_SHNR15:
        return &frame.shortIrregularities[11];
    case PRM_PPR_IZN_VERT_RIGHT:
        return &frame.pprVerticalWear[0];
    case PRM_PPR_IZN_VERT_LEFT:
        return &frame.pprVerticalWear[1];
    case PRM_PPR_WIDTH:
        return &frame.ppr.slots[0];
    case PRM_PPR_IZN_LEFT:
        return &frame.ppr.slots[1];
    case PRM_PPR_IZN_RIGHT:
        return &frame.ppr.slots[2];
    case PRM_PPR_POD_LEFT:
        return &frame.ppr.slots[3];
    case PRM_PPR_POD_RIGHT:
        return &frame.ppr.slots[4];
    case PRM_PPR_NAK_LEFT:
        return &frame.ppr.slots[5];
    case PRM_PPR_NAK_RIGHT:
        return &frame.ppr.slots[6];
    case PRM_PPR_IZN_INT_LEFT:
        return &frame.ppr.slots[7];
    case PRM_PPR_IZN_INT_RIGHT:
        return &frame.ppr.slots[8];
    case PRM_PPR_IZN_EXT_LEFT:
        return &frame.ppr.slots[9];
    case PRM_PPR_IZN_EXT_RIGHT:
        return &frame.ppr.slots[10];
    // Uncoded slots of the PPR part.
    case PRM_PPR_TEMP_LEFT:
        return &frame.ppr.slots[11];
    case PRM_PPR_TEMP_RIGHT:
        return &frame.ppr.slots[12];
    case PRM_PPR_ZAZOR_LEFT:
        return &frame.ppr.slots[13];
    case PRM_PPR_ZAZOR_RIGHT:
        return &frame.ppr.slots[14];
    case PRM_RAIL_LEN_LEFT:
        return &frame.ppr.slots[15];
    case PRM_RAIL_LEN_RIGHT:
        return &frame.ppr.slots[16];
    case PRM_JAGGY_PLAN:
        return &frame.jaggyPlan;
    case PRM_JAGGY_PROFILE:
        return &frame.jaggyProfile;
    case PRM_JAGGY_ACCELERATION_HORIZONTAL:
        return &frame.jaggyAccelerationHorizontal;
    case PRM_JAGGY_ACCELERATION_VERTICAL:
        return &frame.jaggyAccelerationVertical;
    default:
        break;
    }
    return static_cast<decltype(&frame.jaggyPlan)>(nullptr);
}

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

[[noreturn]] void NoSlot(std::int32_t code)
{
    throw std::out_of_range("no frame slot for parameter " + std::to_string(code));
}
} // namespace

VKespParameter::VKespParameter()
{
    jaggyPlan.paramCode = PRM_JAGGY_PLAN;
    jaggyProfile.paramCode = PRM_JAGGY_PROFILE;
    jaggyAccelerationHorizontal.paramCode = PRM_JAGGY_ACCELERATION_HORIZONTAL;
    jaggyAccelerationVertical.paramCode = PRM_JAGGY_ACCELERATION_VERTICAL;
}

VConstValueChecker* VKespParameter::FindSlot(std::int32_t code)
{
    return FindIn(*this, code);
}

const VConstValueChecker* VKespParameter::FindSlot(std::int32_t code) const
{
    return FindIn(*this, code);
}

VConstValueChecker& VKespParameter::Slot(std::int32_t code)
{
    VConstValueChecker* slot = FindSlot(code);
    if (slot == nullptr)
        NoSlot(code);
    return *slot;
}

const VConstValueChecker& VKespParameter::Slot(std::int32_t code) const
{
    const VConstValueChecker* slot = FindSlot(code);
    if (slot == nullptr)
        NoSlot(code);
    return *slot;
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
