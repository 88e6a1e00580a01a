#pragma once

// The frame record of the processing chains: one measured frame with every channel slot of the decoded
// frame, its coordinates, times and counters, and the values that the stages of a chain add to it (window
// means, level weights, the profile, the curve sign). The real-time decoder builds it from the car's frames,
// VDataSet::GetFrameRecord from a stored ride; the stages pass it along by shared pointer and read it through
// the point extractors.
//
// Channels without a parameter code in the decoded frame (gaps, PPR and outside-supplier temperatures, rail
// lengths) live in its uncoded slots; Slot finds every channel by its parameter code. Those slots keep code 0,
// so the constant test never marks them: a gap slot holds -1 on most frames.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/params/VDecodedFrame.h"

// The window means of one averaging base, written by the mean calculator of a chain.
struct VKespMeanSet
{
    VConstValueChecker curv;
    VConstValueChecker richLeft;
    VConstValueChecker richRight;
    VConstValueChecker level;
};

struct VKespParameter : VDecodedFrame
{
    VKespParameter();

    // The slot of a channel by its parameter code; null for a code that has no slot in the record. A lookup by a
    // constant code is inlined down to the member itself.
    [[gnu::always_inline]] VConstValueChecker* FindSlot(std::int32_t code);
    [[gnu::always_inline]] const VConstValueChecker* FindSlot(std::int32_t code) const;
    // As FindSlot; std::out_of_range for a code without a slot.
    [[gnu::always_inline]] VConstValueChecker& Slot(std::int32_t code);
    [[gnu::always_inline]] const VConstValueChecker& Slot(std::int32_t code) const;
    // GPS_TIME, GPS_LATITUDE, GPS_LONGITUDE, GPS_ALTITUDE; std::out_of_range for another code.
    VConstDoubleChecker& GpsSlot(std::int32_t code);
    const VConstDoubleChecker& GpsSlot(std::int32_t code) const;
    // PPR_DPP, PPR_FILE_CODE, PPR_KADR_CODE; std::out_of_range for another code.
    VConstIntChecker& PprCodeSlot(std::int32_t code);
    const VConstIntChecker& PprCodeSlot(std::int32_t code) const;

    // Turns the record of a car standing backwards into that of the car standing forwards: the rail pairs of pits,
    // wear, temperatures, gaps, rail contacts and the PPR profile exchange their whole checked values (each keeping
    // its code), the rich pair too with both values negated; level, gradient and curvature change sign and the
    // course turns by pi (left as it comes, not brought back into a range).
    void MirrorSides();

    // The coordinate the chain works with (m), the one the points and the rich calculator take; the
    // decoder's coordinate (VDecodedFrame::coordinate) and the corrected one stay equal to it for a stored
    // ride.
    double absCoord = 0;
    double correctedCoord = 0;
    VWayCoord wayCoord;
    // The frame's number in the ride: the record index of a stored ride; the zero lines of the ride's curves
    // take it as the tags of their points.
    std::int64_t pointNumber = 0;
    // The number of the measuring frame, 0 where the source gives none (a stored ride).
    std::uint64_t frameNumber = 0;
    // The code of an RFID tag read at this frame; 0 when none.
    std::int32_t rfidCode = 0;
    // Distance travelled from the start of the ride, m.
    double distance = 0;
    // Direction of movement (1 or -1), in the two fields the chain keeps it.
    std::int32_t direction = 0;
    std::int32_t moveDirection = 0;
    float speed = 0;
    std::uint32_t dpp = 0;

    // What the on-board decoder gives of the measuring frame beside its channels; 0 or false for a stored ride.
    // The distance passed since the start of the recording (m), the pulse count computed from it and the step per
    // pulse, the corrected system coordinate of the Радиоавионика complex, the measuring system's clock (seconds
    // since 1970), the frame format version and whether the frame came from the original stream.
    double wayPassed = 0;
    std::int32_t computedDpp = 0;
    std::uint32_t raSysCoord = 0;
    std::uint32_t veltaTime = 0;
    std::int32_t formatVersion = 0;
    bool originalStream = false;
    bool decoded = false;

    // Seconds since 1970: the ride's start, the decoding computer's clock, the measuring computer's clock.
    std::uint32_t baseTime = 0;
    std::uint32_t systemTime = 0;
    std::uint32_t measuringTime = 0;
    // -1 until a GPS receiver reports.
    std::int16_t gpsState = -1;

    // Corrupt bits of the PPR slots; their values overlap those of the main channels in corruptFlags.
    std::uint32_t pprCorruptFlags = 0;
    // What the on-board PPR source fetches from the PPR server for the record's PPR frame, beside the PPR slots:
    // the impulse of both rails, the lsf file code of each side and the frame number within it (the values of
    // LSF_NAME_LEFT, LSF_NAME_RIGHT, LSF_INDEX_LEFT, LSF_INDEX_RIGHT), and the equivalent conicity.
    std::array<VConstValueChecker, 2> pprImpulse{};
    std::array<VConstIntChecker, 2> pprLsfName{};
    std::array<VConstIntChecker, 2> pprLsfIndex{};
    VConstValueChecker pprEquivCon;
    // The operator-mark word of the frame (VOpMark::PackFlagsAlt); its flags are in opMark.
    std::uint32_t opMarkWord = 0;
    std::uint8_t sideway = 0;
    // Positive when the car runs with orientation +1, negative for the reverse orientation.
    float carOrientation = 0;
    // +1, -1 inside a curve, 0 on a straight; set by the curve detector of the chain.
    std::int32_t curveSign = 0;

    // Window means: set 1 over the mean calculator's own window, sets 2 and 3 over its speed-dependent bases.
    std::array<VKespMeanSet, 3> means{};
    // Gauge means over 5 m.
    VConstValueChecker meanWidth;
    VConstValueChecker meanWidthFront;
    VConstValueChecker meanWidthBack;
    VConstValueChecker meanWidthPpr;
    // Track profile height, cm, and its window mean.
    VConstValueChecker profile;
    VConstValueChecker meanProfile;
    // The wear channels as the mean stage passed them on, for the wear evaluation.
    VConstValueChecker evalWearLeft;
    VConstValueChecker evalWearRight;
    VConstValueChecker evalPprIznLeft;
    VConstValueChecker evalPprIznRight;
    // Level weights of both rails, of the left rail and of the right rail.
    float levelWeight = 0;
    float levelWeightLeft = 0;
    float levelWeightRight = 0;

    // Derived slots filled from a ride's computed parameters.
    VConstValueChecker jaggyPlan;
    VConstValueChecker jaggyProfile;
    VConstValueChecker jaggyAccelerationHorizontal;
    VConstValueChecker jaggyAccelerationVertical;

    // Way markers the chain set on the frame for the coordinate correction: marker type to its value.
    std::map<std::int32_t, std::int32_t> wayMarkers;

    // What the on-board ride control learns of the place from the a-priori data: whether the way-marker correction
    // gave the coordinate, the three texts of the place (shared by the records of one place), the gauge norm and the
    // level norm of straight track (mm) and the sleeper kind.
    bool coordCorrected = false;
    std::array<std::shared_ptr<const std::wstring>, 3> placeTexts{};
    float straightWidthNorm = 1520;
    float straightLevelNorm = 0;
    std::int32_t sleeperKind = 0;

    // What the on-board program's coordinate binder and position analyser set. The binder gives the record its
    // route section, whether the way-marker correction moved correctedCoord, the operator marks that passed the
    // spacing rule (in the order of the mark table of the binder) and the sleeper tag that passed it (0 = none).
    std::int32_t sectionIndex = 0;
    std::array<bool, 14> markFlags{};
    std::uint32_t rfidTag = 0;
    // -1 or +1: the step of the decoder's coordinate and of absCoord (the bound one) from the previous record;
    // -1, 0 or +1: the sign of the speed.
    std::int32_t coordinateSign = 0;
    std::int32_t boundCoordSign = 0;
    std::int32_t speedDirection = 0;

    // 1 once the record is complete.
    std::uint8_t valid = 0;

private:
    [[noreturn]] static void NoSlot(std::int32_t code);
};
namespace kesp_detail
{
// The slot of a parameter code in a frame record or a constant one; null for a code without a slot.
template <class Frame> [[gnu::always_inline]] inline auto* FindKespSlotIn(Frame& frame, std::int32_t code)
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
    case PRM_BALLAST_ARM_LEFT:
        return &frame.ppr.slots[21];
    case PRM_BALLAST_ARM_RIGHT:
        return &frame.ppr.slots[22];
    case PRM_SLEEPER_BOX_DEPTH_LEFT:
        return &frame.ppr.slots[23];
    case PRM_SLEEPER_BOX_DEPTH_RIGHT:
        return &frame.ppr.slots[24];
    case PRM_EQUIVALENT_CONICITY:
        return &frame.pprEquivCon;
    case PRM_STEP_VERTICAL_LEFT:
        return &frame.ppr.slots[17];
    case PRM_STEP_VERTICAL_RIGHT:
        return &frame.ppr.slots[18];
    case PRM_STEP_HORIZONTAL_LEFT:
        return &frame.ppr.slots[19];
    case PRM_STEP_HORIZONTAL_RIGHT:
        return &frame.ppr.slots[20];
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
} // namespace kesp_detail

inline VConstValueChecker* VKespParameter::FindSlot(std::int32_t code)
{
    return kesp_detail::FindKespSlotIn(*this, code);
}

inline const VConstValueChecker* VKespParameter::FindSlot(std::int32_t code) const
{
    return kesp_detail::FindKespSlotIn(*this, code);
}

inline VConstValueChecker& VKespParameter::Slot(std::int32_t code)
{
    VConstValueChecker* slot = FindSlot(code);
    if (slot == nullptr)
        NoSlot(code);
    return *slot;
}

inline const VConstValueChecker& VKespParameter::Slot(std::int32_t code) const
{
    const VConstValueChecker* slot = FindSlot(code);
    if (slot == nullptr)
        NoSlot(code);
    return *slot;
}


using VKespParameterPtr = std::shared_ptr<VKespParameter>;
