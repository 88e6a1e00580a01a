#pragma once

// The corrupt points of a ride: in the file, blocks of one u32 flag word per frame, one bit per parameter;
// in memory, one shared corrupt-point mask per parameter code.
//
//   data type  content
//          13  main flags, from the measuring system (older rides: u16 words, bits 0 to 14)
//         158  main flags as corrected here; take precedence when present
//         216  additional flags, from the measuring system
//         217  additional flags as corrected here; take precedence when present
//
// A ride without additional blocks has the old layout: bits 15 and 22 of its main word stand for groups
// of rail-profile parameters.

#include <array>
#include <cstdint>
#include <string>

#include "c4flib/VCorruptMask.h"
#include "c4flib/VDataBlock.h"

class VBaseDataFile;

class VDataSetBlocks
{
public:
    static constexpr std::size_t MainMaskCount = 25;
    static constexpr std::size_t AdditionalMaskCount = 30;

    VDataSetBlocks();
    VDataSetBlocks(const VDataSetBlocks&) = delete;
    VDataSetBlocks& operator=(const VDataSetBlocks&) = delete;

    // Fills the masks from an open ride file unless loaded.
    bool Load(VBaseDataFile& file);
    // Empty masks and flag blocks for a new ride.
    bool Create(std::uint64_t frameCount);
    // Frames first to last (both included) of the source.
    bool CopyRange(const VDataSetBlocks& source, std::uint64_t first, std::uint64_t last);
    // Writes the measuring system's blocks as held and the corrections composed from the masks;
    // true when every write succeeded.
    bool Save(VBaseDataFile& file);

    // The mask of the code; a new empty mask for a code without a flag bit.
    VCorruptMaskPtr GetParameterById(std::int32_t code) const;
    // The flag bit of a code in the main or the additional word; 0 when it has none there.
    static std::uint32_t GetMainBit(std::int32_t code);
    static std::uint32_t GetAdditionalBit(std::int32_t code);

    // Exchanges the two masks' bits, and the two flag bits of the stored words, over [first, end).
    bool SwapMasks(std::int32_t a, std::int32_t b, std::uint64_t first, std::uint64_t end);
    // Moves every bit n frames later (n > 0) or earlier; the frames that come in at the open end are
    // corrupt. The length stays.
    static void ShiftMask(VCorruptMask& mask, std::int64_t n);

    void Reset();
    // Refills every mask, in place, with frameCount clear bits.
    void ResizeMasks(std::uint64_t frameCount);

    bool IsLoaded() const { return loaded; }
    std::uint64_t GetFrameCount() const { return frameCount; }
    const std::wstring& GetStatusText() const { return statusText; }
    const VDataBlock& GetMainBlock() const { return mainBlock; }
    const VDataBlock& GetAdditionalBlock() const { return additionalBlock; }

private:
    bool IsKeptByReset(std::int32_t code) const;

    VDataBlock mainBlock;
    std::array<VCorruptMaskPtr, MainMaskCount> mainMasks;
    VDataBlock additionalBlock;
    std::array<VCorruptMaskPtr, AdditionalMaskCount> additionalMasks;
    bool loaded = false;
    std::uint64_t frameCount = 0;
    std::wstring statusText;
};
