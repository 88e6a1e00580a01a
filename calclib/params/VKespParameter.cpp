/*
 * Gives access to the GPS and PPR code slots of a frame by parameter code, and turns a frame round
 * as if the car faced the other way. The slot lookups raise std::out_of_range for a code without a
 * slot, so callers never get a null. Turning round exchanges the left and right channels, changes
 * the sign of the direction-dependent ones and shifts the course, all in place.
 */
#include "calclib/params/VKespParameter.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "c4flib/paramdesc/parameters.h"

namespace
{
// A template so that the const and non-const accessors share one lookup; the result is const when
// the frame is.
template <class Frame> auto* FindGpsIn(Frame& frame, std::int32_t code)
{
    if (code < PRM_GPS_TIME || code > PRM_GPS_ALTITUDE)
        throw std::out_of_range("no GPS slot for parameter " + std::to_string(code));
    // Relies on the four GPS codes being consecutive and in the order of the slots.
    return &frame.gps[static_cast<std::size_t>(code - PRM_GPS_TIME)];
}

template <class Frame> auto* FindPprCodeIn(Frame& frame, std::int32_t code)
{
    // The indices follow the order in which the frame's initial table places these codes.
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

// The rail pairs that change places when the car's orientation is turned round.
constexpr std::int32_t MIRRORED_PAIRS[][2] = {
    {PRM_PIT_LEFT, PRM_PIT_RIGHT},
    {PRM_WEAR_LEFT, PRM_WEAR_RIGHT},
    {PRM_TEMP_LEFT, PRM_TEMP_RIGHT},
    {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT},
    {PRM_MAG_ZAZOR_LEFT, PRM_MAG_ZAZOR_RIGHT},
    {PRM_RKV_LEFT, PRM_RKV_RIGHT},
    {PRM_BK_LEFT, PRM_BK_RIGHT},
    {PRM_PPR_IZN_LEFT, PRM_PPR_IZN_RIGHT},
    {PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT},
    {PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT},
    {PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT},
    {PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT},
};

// The course of a record turned round: pi as the float the frames carry.
constexpr float HALF_TURN = 3.1415927f;

// Exchanges the whole checked values; each keeps its code.
void SwapSides(VConstValueChecker& a, VConstValueChecker& b)
{
    // The first swap moves everything, codes included; the second gives the codes back. The repeat
    // count and corrupt flags thus stay with the reading they describe.
    std::swap(a, b);
    std::swap(a.paramCode, b.paramCode);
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
    // Always throws, so code after a call to it can rely on the slot having been found.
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

void VKespParameter::MirrorSides()
{
    // The rail contacts lie outside the chain's slots; the decoded frame finds them by their codes.
    const auto slot = [this](std::int32_t code) -> VConstValueChecker&
    {
        VConstValueChecker* found = FindSlot(code);
        if (found == nullptr)
            found = FindFloatSlot(code);
        if (found == nullptr)
            NoSlot(code);
        return *found;
    };
    for (const auto& pair : MIRRORED_PAIRS)
        SwapSides(slot(pair[0]), slot(pair[1]));
    VConstValueChecker& richLeft = Slot(PRM_RICH_LEFT);
    VConstValueChecker& richRight = Slot(PRM_RICH_RIGHT);
    SwapSides(richLeft, richRight);
    // These two change sides and sign: left 3 and right -2 become left 2 and right -3.
    richLeft.value = -richLeft.value;
    richRight.value = -richRight.value;
    for (std::int32_t code : {PRM_LEVEL, PRM_GRADIENT, PRM_CURV})
        Slot(code).value = -Slot(code).value;
    // Half a turn is added in radians, without reduction to a range: 1.0 becomes about 4.14.
    Slot(PRM_KURS).value += HALF_TURN;
}
