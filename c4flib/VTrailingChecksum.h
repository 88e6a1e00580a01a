#pragma once

// The block checksum of a buffer that its owner fills from the start, summed on a helper thread (VHelperThreads) while
// the filling goes on: the owner reports each prefix that is final, the helper sums every reported piece once, in
// order, and the sum of the whole is ready soon after the last byte, instead of one more pass over it.
//
// The owner never writes below a prefix it has reported, and the helper never reads past one, so the two share no
// byte that either writes. The helper only sums: it throws nothing, and it ends when the whole is summed or when the
// owner gives up, which the destructor does for an owner that never reported the whole. A helper that has not begun
// by the time a quarter of the whole is final (a machine whose cores are all busy) is not waited for: the owner takes
// the sum over and sums each piece as it reports it, while its bytes are still in the cache, and the helper, when it
// runs, finds nothing left to do.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class VWorkerThread;

class VTrailingChecksum
{
public:
    // Hands the summing of the length bytes at data, filled from source, to a helper; std::system_error when no
    // thread can be had.
    VTrailingChecksum(const std::uint8_t* data, std::size_t length, std::span<const std::uint8_t> source);
    ~VTrailingChecksum();
    VTrailingChecksum(const VTrailingChecksum&) = delete;
    VTrailingChecksum& operator=(const VTrailingChecksum&) = delete;

    // The first end bytes are final; end only grows and never passes the length.
    void Filled(std::size_t end);
    // After Filled of the whole length: the checksum of every byte.
    std::uint32_t Result();

private:
    // What the helper's job reads and writes, kept while the job may still run.
    struct VShared
    {
        const std::uint8_t* data;
        std::size_t length;
        std::span<const std::uint8_t> source;
        std::atomic<std::size_t> filled{0};
        // Set by whichever of the helper and the owner comes first: the helper to sum, the owner to sum alone.
        std::atomic<bool> taken{false};
        // Written by the helper only, read once it has ended.
        std::uint32_t sum = 0;
    };
    // A value of filled that no length reaches: the owner gave up, the helper stops.
    static constexpr std::size_t Abandoned = SIZE_MAX;

    static void Sum(VShared& shared);
    // Whether the owner sums alone from now on: it took the sum over from a helper that had not begun.
    bool TakeOver(std::size_t end);
    // Gives the helper back, after its job when it began.
    void Release(bool begun);

    std::shared_ptr<VShared> shared;
    std::unique_ptr<VWorkerThread> helper;
    // The owner sums alone, and how far it has summed.
    bool alone = false;
    std::size_t summed = 0;
};
