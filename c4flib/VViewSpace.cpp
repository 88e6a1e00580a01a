#include "c4flib/VViewSpace.h"

#include <algorithm>
#include <cerrno>

#include <sys/mman.h>
#include <unistd.h>

#include "baselib/platform/MemoryAdvice.h"

namespace
{
constexpr std::uint64_t HugePage = platform::HugePageBytes;

// A range of up to this many bytes is read soon after it is mapped (a block header and a small payload, the scan of a
// small file): its pages are mapped in at once rather than at one fault after another.
constexpr std::uint64_t PopulatedBytes = 64 * 1024;

// Reserved room that holds nothing: no access, no memory charged for it.
constexpr int Reservation = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
} // namespace

std::unique_ptr<VViewSpace> VViewSpace::Reserve(std::uint64_t length)
{
    const long size = sysconf(_SC_PAGESIZE);
    const std::uint64_t page = size > 0 ? static_cast<std::uint64_t>(size) : 4096;
    const std::uint64_t reserved = (length + page - 1) / page * page;
    if (reserved == 0)
        return nullptr;
    // Reserved a huge page longer than needed, so that a boundary lies inside; the ends beyond the range go.
    const std::uint64_t overReserved = reserved + HugePage;
    void* room = mmap(nullptr, static_cast<std::size_t>(overReserved), PROT_NONE, Reservation, -1, 0);
    if (room == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t base = (start + HugePage - 1) & ~std::uintptr_t{HugePage - 1};
    if (base > start)
        munmap(room, base - start);
    if (const std::uintptr_t end = base + reserved; end < start + overReserved)
        munmap(reinterpret_cast<void*>(end), start + overReserved - end);
    return std::unique_ptr<VViewSpace>(new VViewSpace(reinterpret_cast<std::uint8_t*>(base), reserved, page));
}

VViewSpace::VViewSpace(std::uint8_t* base, std::uint64_t length, std::uint64_t page)
    : base(base), length(length), page(page)
{
}

VViewSpace::~VViewSpace()
{
    munmap(base, static_cast<std::size_t>(length));
}

std::uint64_t VViewSpace::PageEnd(std::uint64_t end) const
{
    return (end + page - 1) / page * page;
}

VViewSpace::VPages VViewSpace::PagesOf(std::uint64_t offset, std::size_t viewLength) const
{
    const std::uint64_t end = PageEnd(offset + viewLength);
    // A view of a few pages is read at once and mapped in whole (PopulatedBytes): its own pages only.
    if (end - offset <= PopulatedBytes)
        return {offset, end};
    return {offset / HugePage * HugePage, std::min(length, (end + HugePage - 1) / HugePage * HugePage)};
}

std::vector<VViewSpace::VPages> VViewSpace::Unheld(std::uint64_t start, std::uint64_t end) const
{
    // The held views by their first page: each one's pages join those of the views before it.
    std::vector<VPages> unheld;
    std::uint64_t at = start;
    for (auto next = held.begin(); next != held.end() && next->first < end && at < end; ++next)
    {
        if (next->first > at)
            unheld.emplace_back(at, next->first);
        at = std::max(at, next->second);
    }
    if (at < end)
        unheld.emplace_back(at, end);
    return unheld;
}

void VViewSpace::GiveBack(VPages pages)
{
    mmap(base + pages.first, static_cast<std::size_t>(pages.second - pages.first), PROT_NONE, Reservation | MAP_FIXED,
         -1, 0);
}

std::uint8_t* VViewSpace::Place(int file, int protection, std::uint64_t offset, std::size_t viewLength)
{
    if (offset % page != 0 || PageEnd(offset + viewLength) > length || viewLength == 0)
    {
        errno = EINVAL;
        return nullptr;
    }
    const VPages pagesOfView = PagesOf(offset, viewLength);
    const int populate = pagesOfView.second - pagesOfView.first <= PopulatedBytes ? MAP_POPULATE : 0;
    const std::vector<VPages> missing = Unheld(pagesOfView.first, pagesOfView.second);
    for (auto pages = missing.begin(); pages != missing.end(); ++pages)
    {
        // Fixed inside the reserved range only, which holds nothing of anyone else's: the pages replace reserved
        // room.
        if (mmap(base + pages->first, static_cast<std::size_t>(pages->second - pages->first), protection,
                 MAP_SHARED | MAP_FIXED | populate, file, static_cast<off_t>(pages->first)) == MAP_FAILED)
        {
            // Kernels before 6.12 may take the room away before they fail: it is taken again at once, where nothing
            // else was put meanwhile, for the release of the range must never meet anyone else's mapping.
            const int code = errno;
            mmap(base + pages->first, static_cast<std::size_t>(pages->second - pages->first), PROT_NONE,
                 Reservation | MAP_FIXED_NOREPLACE, -1, 0);
            std::for_each(missing.begin(), pages, [this](VPages placed) { GiveBack(placed); });
            errno = code;
            return nullptr;
        }
    }
    held.insert(pagesOfView);
    return base + offset;
}

void VViewSpace::Drop(const void* view, std::size_t viewLength)
{
    const auto offset = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(view) - base);
    const VPages pages = PagesOf(offset, viewLength);
    const auto found = held.find(pages);
    if (found == held.end())
        return;
    held.erase(found);
    for (const VPages& unheld : Unheld(pages.first, pages.second))
        GiveBack(unheld);
}

bool VViewSpace::Holds(const void* address) const
{
    const auto* byte = static_cast<const std::uint8_t*>(address);
    return byte >= base && byte < base + length;
}
