#pragma once

// The magnetic gap marks of a ride (MAG_ZAZOR): frames at which one of the two magnetic joint sensors fired.
// In the record form the second 32 bits hold the first flag in bit 0 and the second in bit 1.

#include <cstdint>

#include "calclib/params/VIndexList.h"

struct VMagZazor
{
    std::uint64_t index = 0;
    bool first = false;
    bool second = false;

    // Takes the mark of a measurement frame from its mark byte (frame byte 127): the first flag is bit 6, the
    // second bit 5. True when either is set, that is when the frame holds a mark worth keeping.
    bool FromFrameByte(std::uint8_t byte, std::uint64_t frameIndex);
    // The flags in the 16-bit mark word of a frame: 0x4000 for the first, 0x2000 for the second.
    std::uint16_t GetFrameBits() const;
};

class VMagZazorList : public VIndexList<VMagZazor>
{
public:
    // True at once when loaded. Marks at or beyond the frame count are dropped.
    bool Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames);
    // False with "Загрузка не производилась" for a list never loaded; an empty list removes the block.
    bool Save(VBaseDataFile& file, std::int32_t blockType);
};
