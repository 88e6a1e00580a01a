#pragma once

// An operator mark of a ride: the frame at which the operator pressed a mark button and which of the 15
// mark flags were set. Flag 0 is a plain mark that exists only in the stored form; flags 1 to 14 name the
// kind of track object (bridge, switch, kilometre post and so on).
//
// The flags travel in two 16-bit layouts: the stored word of the operator-mark block (PackFlags) and the
// mark word of a measurement frame (PackFlagsAlt), whose low byte is frame byte 60 and whose high byte is
// frame byte 127.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t OP_MARK_FLAG_COUNT = 15;

// The 15 mark flags, flag 0 to flag 14.
using VOpMarkFlags = std::array<bool, OP_MARK_FLAG_COUNT>;

struct VFrameOpMark;

struct VOpMark
{
    std::uint64_t index = 0;
    VOpMarkFlags flags{};

    // The stored word of the operator-mark block; bit 1 carries no flag.
    static std::uint16_t PackFlags(const VOpMarkFlags& flags);
    // Sets every flag from the stored word; bits above 15 are ignored.
    static void UnpackFlags(VOpMarkFlags& flags, std::uint32_t word);
    // The mark word of a measurement frame; flag 0 has no place in it, bits 13 and 14 stay 0.
    static std::uint16_t PackFlagsAlt(const VOpMarkFlags& flags);
    // Sets flags 1 to 14 from a frame mark word; flag 0 keeps its value.
    static void UnpackFlagsAlt(VOpMarkFlags& flags, std::uint16_t word);
    // Any of flags 1 to 14; flag 0 does not count as a kind.
    static bool HasAnyFlag(const VOpMarkFlags& flags);
    static void ClearFlagsAlt(VOpMarkFlags& flags);
    // Clears the frame's operator-mark part: its flags, the value after them.
    static void Reset(VFrameOpMark& part);

    // The kind texts of the set flags, comma separated ("мост,стрелка"); empty when no kind is set.
    std::wstring GetKindText() const;
    // The id of the first set kind in order of precedence, as the database stores it; 11 when none is set.
    int GetTypeId() const;

    // Takes the mark of a frame: the given frame index, flags from the frame mark word. True when the word
    // names any kind, that is when the frame holds a mark worth keeping.
    bool FromFrameWord(std::uint16_t word, std::uint64_t frameIndex);
    std::uint16_t GetFrameWord() const;
};

// The short texts of the set flags without separators ("мо лв."); empty when no kind is set.
std::wstring OpMarkSideText(const VOpMark& mark);
