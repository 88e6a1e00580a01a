#pragma once

// The decoded measurement frame as far as its channel slots go: one constant-value checker per channel,
// grouped as the frame decoder fills them, with the parameter code and the initial value that the
// constructor gives each slot. Uncoded slots (code 0) are never marked by the constant test. The members
// between the groups belong to the decoder; they start at zero except where stated.

#include <array>
#include <cstdint>

#include "calclib/params/VConstValueChecker.h"
#include "calclib/params/VOpMark.h"

// The PPR part of a frame: a presence flag and 30 single-precision slots.
struct VPprFrameSlots
{
    static constexpr std::size_t SLOT_COUNT = 30;

    bool present = false;
    std::array<VConstValueChecker, SLOT_COUNT> slots{};
};

// Sets the presence flag and the PPR slots' codes and initial values.
void InitPprFrameSlots(VPprFrameSlots& ppr);
// Carries the PPR channel state from one frame to another; the destination keeps its parameter codes.
void CopyPprFrameState(VPprFrameSlots& destination, const VPprFrameSlots& source);

// The frame's operator-mark part: the flags of the operator mark at this frame and the 64-bit value that
// follows them, whose meaning is the decoder's. Cleared with VOpMark::Reset.
struct VFrameOpMark
{
    VOpMarkFlags flags{};
    std::uint64_t value = 0;
};

struct VDecodedFrame
{
    // A copy of the one frame whose slots were given their codes and first values.
    VDecodedFrame();

    // The float slot of a coded channel in any single-precision group; null for a code that has none.
    VConstValueChecker* FindFloatSlot(std::int32_t paramCode);
    const VConstValueChecker* FindFloatSlot(std::int32_t paramCode) const
    {
        return const_cast<VDecodedFrame*>(this)->FindFloatSlot(paramCode);
    }

    // Group 1: the geometry channels, level, gradient, accelerations, position and course.
    std::array<VConstValueChecker, 25> geometry{};
    // The decoder's; "none" until it is set.
    std::int16_t marker16 = -1;
    // Group 2: GPS time, latitude, longitude and altitude.
    std::array<VConstDoubleChecker, 4> gps{};
    // Group 3: short irregularities of both rails on three bases, between uncoded slots.
    std::array<VConstValueChecker, 14> shortIrregularities{};
    // Group 4: PPR vertical wear, then the PPR odometer, file and frame codes.
    std::array<VConstValueChecker, 2> pprVerticalWear{};
    std::array<VConstIntChecker, 3> pprCodes{};
    // Group 5.
    VPprFrameSlots ppr;
    // Group 6: axle-box accelerations and the rail-contact sensors.
    std::array<VConstValueChecker, 10> axleBox{};
    // Group 7: uncoded slots that the decoder fills; a flag byte lies between the first and second of the
    // last four.
    std::array<VConstValueChecker, 28> extra{};
    VConstValueChecker extraFirst;
    std::uint8_t extraFlag = 0;
    std::array<VConstValueChecker, 3> extraLast{};

    // Members outside the slots, whose meaning is the decoder's: the frame's coordinate, its corrupt-flag
    // word, its operator-mark part, a gauge value and two markers that start as "none".
    double coordinate = 0;
    std::uint32_t corruptFlags = 0;
    VFrameOpMark opMark;
    float gauge = 1520;
    std::int64_t marker64 = -1;
    std::int32_t marker32 = -1;

private:
    struct VInitialSlots
    {
    };
    // Gives every slot its code and first value.
    explicit VDecodedFrame(VInitialSlots);
    static const VDecodedFrame& Initial();
};
