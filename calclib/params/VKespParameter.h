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

#include "baselib/types/VWayCoord.h"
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

    // The slot of a channel by its parameter code; null for a code that has no slot in the record.
    VConstValueChecker* FindSlot(std::int32_t code);
    const VConstValueChecker* FindSlot(std::int32_t code) const;
    // As FindSlot; std::out_of_range for a code without a slot.
    VConstValueChecker& Slot(std::int32_t code);
    const VConstValueChecker& Slot(std::int32_t code) const;
    // GPS_TIME, GPS_LATITUDE, GPS_LONGITUDE, GPS_ALTITUDE; std::out_of_range for another code.
    VConstDoubleChecker& GpsSlot(std::int32_t code);
    const VConstDoubleChecker& GpsSlot(std::int32_t code) const;
    // PPR_DPP, PPR_FILE_CODE, PPR_KADR_CODE; std::out_of_range for another code.
    VConstIntChecker& PprCodeSlot(std::int32_t code);
    const VConstIntChecker& PprCodeSlot(std::int32_t code) const;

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

    // Seconds since 1970: the ride's start, the decoding computer's clock, the measuring computer's clock.
    std::uint32_t baseTime = 0;
    std::uint32_t systemTime = 0;
    std::uint32_t measuringTime = 0;
    // -1 until a GPS receiver reports.
    std::int16_t gpsState = -1;

    // Corrupt bits of the PPR slots; their values overlap those of the main channels in corruptFlags.
    std::uint32_t pprCorruptFlags = 0;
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

    // 1 once the record is complete.
    std::uint8_t valid = 0;
};

using VKespParameterPtr = std::shared_ptr<VKespParameter>;
