#include "calclib/params/VWindowWork.h"

#include <atomic>

namespace
{
std::atomic<std::uint64_t> total{0};
} // namespace

std::uint64_t VWindowWork::Total()
{
    return total.load(std::memory_order_relaxed);
}

void VWindowWork::Add(std::uint64_t visited)
{
    total.fetch_add(visited, std::memory_order_relaxed);
}
