#include "baselib/platform/VHugePageAllocator.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include "baselib/platform/MemoryAdvice.h"

namespace platform
{
namespace
{
constexpr std::size_t HugePage = HugePageBytes;

// The block's length: whole huge pages when the last one is at least half used, so that it faults as one huge page
// too for less than 1 MiB of memory more than asked; otherwise whole small pages, and the short end past the last
// whole huge page faults 4 KiB at a time.
std::size_t MappedLength(std::size_t bytes)
{
    const std::size_t tail = bytes % HugePage;
    if (tail == 0 || tail >= HugePage / 2)
        return (bytes + HugePage - 1) & ~(HugePage - 1);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) & ~(page - 1);
}
} // namespace

void* MapHugePageBlock(std::size_t bytes)
{
    const std::size_t length = MappedLength(bytes);
    if (length < bytes || length > std::size_t(-1) - HugePage)
        throw std::bad_alloc();
    // Mapped a huge page longer than needed, so that a boundary lies inside; the ends beyond it are given back.
    const std::size_t overMapped = length + HugePage;
    void* mapped = ::mmap(nullptr, overMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t first = (start + HugePage - 1) & ~std::uintptr_t{HugePage - 1};
    if (first > start)
        ::munmap(mapped, first - start);
    if (const std::uintptr_t end = first + length; end < start + overMapped)
        ::munmap(reinterpret_cast<void*>(end), start + overMapped - end);
    AdviseHugePages(reinterpret_cast<void*>(first), length);
    return reinterpret_cast<void*>(first);
}

void UnmapHugePageBlock(void* block, std::size_t bytes) noexcept
{
    ::munmap(block, MappedLength(bytes));
}
} // namespace platform
