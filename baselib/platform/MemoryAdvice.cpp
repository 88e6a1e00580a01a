#include "baselib/platform/MemoryAdvice.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace platform
{
void AdviseHugePages(const void* data, std::size_t bytes)
{
    constexpr std::uintptr_t hugePage = HugePageBytes;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Only pages that lie inside the buffer are advised: the memory around it belongs to others.
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(hugePage - 1);
    if (data == nullptr || bytes < hugePage || end <= first)
        return;
    // A kernel without transparent huge pages refuses the advice; the buffer is then used as it is.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
} // namespace platform
