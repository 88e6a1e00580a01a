#include "c4flib/VViewSpace.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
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
    void* base = mmap(nullptr, static_cast<std::size_t>(reserved), PROT_NONE, Reservation, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    return std::unique_ptr<VViewSpace>(new VViewSpace(static_cast<std::uint8_t*>(base), reserved, page));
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

std::vector<VViewSpace::VPages> VViewSpace::Missing(std::uint64_t start, std::uint64_t end) const
{
    std::vector<VPages> missing;
    auto next = placed.upper_bound(start);
    if (next != placed.begin() && std::prev(next)->second > start)
        --next;
    std::uint64_t at = start;
    for (; next != placed.end() && next->first < end && at < end; ++next)
    {
        if (next->first > at)
            missing.emplace_back(at, next->first);
        at = std::max(at, next->second);
    }
    if (at < end)
        missing.emplace_back(at, end);
    return missing;
}

void VViewSpace::Record(VPages pages)
{
    placedBytes += pages.second - pages.first;
    auto next = placed.lower_bound(pages.first);
    if (next != placed.end() && next->first == pages.second)
    {
        pages.second = next->second;
        next = placed.erase(next);
    }
    if (next != placed.begin() && std::prev(next)->second == pages.first)
    {
        std::prev(next)->second = pages.second;
        return;
    }
    placed.emplace_hint(next, pages);
}

std::uint8_t* VViewSpace::Place(int file, int protection, std::uint64_t offset, std::size_t viewLength)
{
    const std::uint64_t end = PageEnd(offset + viewLength);
    if (offset % page != 0 || end > length || viewLength == 0)
    {
        errno = EINVAL;
        return nullptr;
    }
    std::vector<VPages> missing = Missing(offset, end);
    std::uint64_t missingBytes = 0;
    for (const VPages& pages : missing)
        missingBytes += pages.second - pages.first;
    if (missingBytes > 0 && placedBytes + missingBytes > KeptBytes)
    {
        GiveBackUnheld();
        missing = Missing(offset, end);
    }
    for (const VPages& pages : missing)
    {
        const std::uint64_t bytes = pages.second - pages.first;
        const int populate = end - offset <= PopulatedBytes ? MAP_POPULATE : 0;
        // Fixed inside the reserved range only, which holds nothing of anyone else's: the pages replace reserved
        // room.
        if (mmap(base + pages.first, static_cast<std::size_t>(bytes), protection, MAP_SHARED | MAP_FIXED | populate,
                 file, static_cast<off_t>(pages.first)) == MAP_FAILED)
        {
            // Kernels before 6.12 may take the room away before they fail: it is taken again at once, where nothing
            // else was put meanwhile, for the release of the range must never meet anyone else's mapping.
            const int code = errno;
            mmap(base + pages.first, static_cast<std::size_t>(bytes), PROT_NONE, Reservation | MAP_FIXED_NOREPLACE, -1,
                 0);
            errno = code;
            return nullptr;
        }
        Record(pages);
    }
    held.emplace(offset, end);
    return base + offset;
}

void VViewSpace::Drop(const void* view, std::size_t viewLength)
{
    const auto offset = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(view) - base);
    const auto found = held.find({offset, PageEnd(offset + viewLength)});
    if (found != held.end())
        held.erase(found);
}

bool VViewSpace::Holds(const void* address) const
{
    const auto* byte = static_cast<const std::uint8_t*>(address);
    return byte >= base && byte < base + length;
}

void VViewSpace::GiveBackUnheld()
{
    // The held views' pages, joined: every one of them is in place.
    std::vector<VPages> kept;
    for (const VPages& pages : held)
        if (!kept.empty() && pages.first <= kept.back().second)
            kept.back().second = std::max(kept.back().second, pages.second);
        else
            kept.push_back(pages);
    const auto giveBack = [this](std::uint64_t start, std::uint64_t end, std::vector<VPages>& left)
    {
        // Reserved room again in place of the pages; pages the system will not give back stay in place.
        if (start < end && mmap(base + start, static_cast<std::size_t>(end - start), PROT_NONE, Reservation | MAP_FIXED,
                                -1, 0) == MAP_FAILED)
            left.emplace_back(start, end);
    };
    std::vector<VPages> left;
    auto keep = kept.begin();
    for (const auto& [start, end] : placed)
    {
        std::uint64_t at = start;
        for (; keep != kept.end() && keep->first < end; ++keep)
        {
            giveBack(at, keep->first, left);
            at = keep->second;
        }
        giveBack(at, end, left);
    }
    placed.clear();
    placedBytes = 0;
    for (const VPages& pages : kept)
        Record(pages);
    for (const VPages& pages : left)
        Record(pages);
}
