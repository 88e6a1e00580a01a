/*
 * Two atomics divide the work. Owner and helper both exchange taken to true, and whichever saw
 * false does the summing. filled carries the length of the final prefix from Filled to the loop in
 * Sum: its release store and acquire load make the bytes below it visible to the helper. Result
 * and the destructor both end in Release, which waits for the helper only if it had begun.
 */
#include "c4flib/VTrailingChecksum.h"

#include "baselib/platform/MemoryAdvice.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/VHelperThreads.h"

VTrailingChecksum::VTrailingChecksum(const std::uint8_t* data, std::size_t length, std::span<const std::uint8_t> source)
    : shared(std::make_shared<VShared>()), helper(VHelperThreads::Take())
{
    shared->data = data;
    shared->length = length;
    shared->source = source;
    helper->Start([job = shared] { Sum(*job); });
}

VTrailingChecksum::~VTrailingChecksum()
{
    if (!helper)
        return;
    const bool begun = !alone && shared->taken.exchange(true);
    if (begun)
    {
        shared->filled.store(Abandoned, std::memory_order_release);
        shared->filled.notify_one();
    }
    Release(begun);
}

void VTrailingChecksum::Filled(std::size_t end)
{
    if (alone || TakeOver(end))
    {
        // summed is still 0 at the takeover, so the first piece also covers the prefixes reported
        // before it.
        shared->sum = ComputeBlockCrc32(shared->data + summed, end - summed, shared->sum);
        summed = end;
        return;
    }
    shared->filled.store(end, std::memory_order_release);
    shared->filled.notify_one();
}

bool VTrailingChecksum::TakeOver(std::size_t end)
{
    if (end < shared->length / 4 || shared->taken.load(std::memory_order_acquire))
        return false;
    // The helper may begin between the load and this exchange; then the owner loses and goes on
    // publishing.
    alone = !shared->taken.exchange(true);
    return alone;
}

std::uint32_t VTrailingChecksum::Result()
{
    if (alone)
    {
        Release(false);
        return shared->sum;
    }
    const bool begun = shared->taken.exchange(true);
    if (!begun)
        shared->sum = ComputeBlockCrc32(shared->data, shared->length);
    Release(begun);
    return shared->sum;
}

void VTrailingChecksum::Release(bool begun)
{
    if (begun)
        helper->Wait();
    VHelperThreads::GiveBack(std::move(helper));
}

void VTrailingChecksum::Sum(VShared& shared)
{
    if (shared.taken.exchange(true))
        return;
    platform::MapPagesForReading(shared.source.data(), shared.source.size());
    std::size_t done = 0;
    while (done < shared.length)
    {
        const std::size_t ready = shared.filled.load(std::memory_order_acquire);
        if (ready == Abandoned)
            return;
        if (ready == done)
        {
            // Returns at once if filled has already moved past done, so no notification is missed.
            shared.filled.wait(done, std::memory_order_acquire);
            continue;
        }
        shared.sum = ComputeBlockCrc32(shared.data + done, ready - done, shared.sum);
        done = ready;
    }
}
