/*
 * Converts magnetic gap marks between the frame byte, the 16-bit frame word and the stored record
 * word, and leaves the record handling to the list's base class.
 */
#include "calclib/dataset/VMagZazorList.h"

namespace
{
// The frame word has the frame byte's bits eight places higher, while the stored word has its own
// layout: a byte of 0x60 sets both flags and gives 0x6000 in the frame word, but 3 in a record.
constexpr std::uint8_t FIRST_FRAME_BIT = 1u << 6;
constexpr std::uint8_t SECOND_FRAME_BIT = 1u << 5;
constexpr std::uint16_t FIRST_WORD_BIT = 0x4000;
constexpr std::uint16_t SECOND_WORD_BIT = 0x2000;
constexpr std::uint32_t FIRST_STORED_BIT = 1u << 0;
constexpr std::uint32_t SECOND_STORED_BIT = 1u << 1;
} // namespace

// Index and flags are overwritten even when the result is false.
bool VMagZazor::FromFrameByte(std::uint8_t byte, std::uint64_t frameIndex)
{
    index = frameIndex;
    first = (byte & FIRST_FRAME_BIT) != 0;
    second = (byte & SECOND_FRAME_BIT) != 0;
    return first || second;
}

std::uint16_t VMagZazor::GetFrameBits() const
{
    return static_cast<std::uint16_t>((first ? FIRST_WORD_BIT : 0) | (second ? SECOND_WORD_BIT : 0));
}

bool VMagZazorList::Load(VBaseDataFile& file, std::int32_t blockType, std::uint64_t frames)
{
    return LoadRecordForm(file, blockType, frames,
                          [](std::uint32_t index, std::uint32_t word)
                          {
                              VMagZazor mark;
                              mark.index = index;
                              mark.first = (word & FIRST_STORED_BIT) != 0;
                              mark.second = (word & SECOND_STORED_BIT) != 0;
                              return mark;
                          });
}

// Must stay the inverse of the unpacking in Load.
bool VMagZazorList::Save(VBaseDataFile& file, std::int32_t blockType)
{
    return SaveRecordForm(file, blockType,
                          [](const VMagZazor& mark)
                          { return (mark.first ? FIRST_STORED_BIT : 0u) | (mark.second ? SECOND_STORED_BIT : 0u); });
}
