#pragma once

// The record of one overstep in the file "oversteps" of a ride section: 2048 little-endian bytes, zero-filled
// before the fields are set, which VOverstepAnalysis::FromRecord reads back (record version 3: the speed sets
// in their packed form). Texts are UTF-16 and cut to their field, which then holds no terminating zero.

#include <array>
#include <cstddef>
#include <cstdint>

class VOverstepAnalysis;

struct VOverstepOnDisk
{
    static constexpr std::size_t SIZE = 2048;
    static constexpr std::int64_t VERSION = 3;

    // The record of the overstep as the correction record sees it.
    static VOverstepOnDisk From(const VOverstepAnalysis& overstep);

    std::array<std::uint8_t, SIZE> bytes{};
};
static_assert(sizeof(VOverstepOnDisk) == VOverstepOnDisk::SIZE);
