#pragma once

// The block checksum of a buffer that its owner fills from the start, summed on a thread of its own while the
// filling goes on: the owner reports each prefix that is final, the thread sums every reported piece once, in
// order, and the sum of the whole is ready soon after the last byte, instead of one more pass over it.
//
// The owner never writes below a prefix it has reported, and the thread never reads past one, so the two share
// no byte that either writes. The thread only sums: it throws nothing, and it ends when the whole is summed or
// when the owner gives up, which the destructor does for an owner that never reported the whole.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <thread>

class VTrailingChecksum
{
public:
    // Starts the thread over the length bytes at data, filled from source; std::system_error when no thread can be
    // had.
    VTrailingChecksum(const std::uint8_t* data, std::size_t length, std::span<const std::uint8_t> source);
    ~VTrailingChecksum();
    VTrailingChecksum(const VTrailingChecksum&) = delete;
    VTrailingChecksum& operator=(const VTrailingChecksum&) = delete;

    // The first end bytes are final; end only grows and never passes the length.
    void Filled(std::size_t end);
    // After Filled of the whole length: waits for the thread and gives the checksum of every byte.
    std::uint32_t Result();

private:
    // A value of filled that no length reaches: the owner gave up, the thread stops.
    static constexpr std::size_t Abandoned = SIZE_MAX;

    void Sum();

    const std::uint8_t* const data;
    const std::size_t length;
    const std::span<const std::uint8_t> source;
    std::atomic<std::size_t> filled{0};
    // Written by the thread only, read once it is joined.
    std::uint32_t sum = 0;
    std::thread thread;
};
