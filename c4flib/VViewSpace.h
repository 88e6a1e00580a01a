#pragma once

// The address range that the views of one open file are placed in: a view of the file's bytes [o, o + n) lies at
// the range's start plus o. The system makes and releases each view under the lock of the process's address space,
// and each release makes the processors that the process's other threads run on flush their address caches; a ride
// read through a dozen views of a few pages spent most of its time there. Placed by offset, views of the same or
// overlapping ranges share their pages, and the pages of a released view stay in place for the next view that needs
// them, so that a small file costs a few mappings and one release, at its close.
//
// The pages that no view holds any longer are given back as soon as more than KeptBytes would be in place, so that
// reading a large file block by block, or moving its tail, keeps about as few pages mapped as views of their own
// would.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class VViewSpace
{
public:
    // Largest number of bytes in place beyond those of the views still held: all of a small ride file, and little
    // beside what a program's open files hold anyway.
    static constexpr std::uint64_t KeptBytes = 1024 * 1024;

    // A range for views of the first length bytes of a file; null when the process cannot have that much address
    // space (a limit on it), the file's views then being made on their own.
    static std::unique_ptr<VViewSpace> Reserve(std::uint64_t length);
    // Gives the range back with every page in it, in one release.
    ~VViewSpace();
    VViewSpace(const VViewSpace&) = delete;
    VViewSpace& operator=(const VViewSpace&) = delete;

    // The view of [offset, offset + length) of the file, offset a multiple of the page size and the range inside the
    // reserved length; the pages not yet in place are mapped from file with the protection, which is the same for
    // every view of a space. Null, with errno set, when the system refuses.
    std::uint8_t* Place(int file, int protection, std::uint64_t offset, std::size_t length);
    // Releases a view that Place gave: its pages stay until they are given back.
    void Drop(const void* view, std::size_t length);
    bool Holds(const void* address) const;

private:
    VViewSpace(std::uint8_t* base, std::uint64_t length, std::uint64_t page);
    // [start, end) of file offsets, whole pages.
    using VPages = std::pair<std::uint64_t, std::uint64_t>;
    std::uint64_t PageEnd(std::uint64_t end) const;
    // The parts of [start, end) whose pages are not in place.
    std::vector<VPages> Missing(std::uint64_t start, std::uint64_t end) const;
    void Record(VPages pages);
    // Gives back every page in place that no held view shows.
    void GiveBackUnheld();

    std::uint8_t* const base;
    const std::uint64_t length;
    const std::uint64_t page;
    // The pages in place, by their first offset: disjoint, and apart from one another.
    std::map<std::uint64_t, std::uint64_t> placed;
    std::uint64_t placedBytes = 0;
    // The pages of every view not yet released, once for each view.
    std::multiset<VPages> held;
};
