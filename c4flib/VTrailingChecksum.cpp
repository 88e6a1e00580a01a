#include "c4flib/VTrailingChecksum.h"

#include "baselib/platform/MemoryAdvice.h"
#include "c4flib/BlockCrc32.h"

VTrailingChecksum::VTrailingChecksum(const std::uint8_t* data, std::size_t length, std::span<const std::uint8_t> source)
    : data(data), length(length), source(source), thread(&VTrailingChecksum::Sum, this)
{
}

VTrailingChecksum::~VTrailingChecksum()
{
    if (!thread.joinable())
        return;
    filled.store(Abandoned, std::memory_order_release);
    filled.notify_one();
    thread.join();
}

void VTrailingChecksum::Filled(std::size_t end)
{
    filled.store(end, std::memory_order_release);
    filled.notify_one();
}

std::uint32_t VTrailingChecksum::Result()
{
    thread.join();
    return sum;
}

void VTrailingChecksum::Sum()
{
    platform::MapPagesForReading(source.data(), source.size());
    std::size_t done = 0;
    while (done < length)
    {
        const std::size_t ready = filled.load(std::memory_order_acquire);
        if (ready == Abandoned)
            return;
        if (ready == done)
        {
            filled.wait(done, std::memory_order_acquire);
            continue;
        }
        sum = ComputeBlockCrc32(data + done, ready - done, sum);
        done = ready;
    }
}
