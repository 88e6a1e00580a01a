#include "baselib/platform/MemoryAdvice.h"
#include "baselib/platform/tests/AdvisedRanges.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;

// A fresh anonymous mapping, given back at the end of its scope.
struct VMapping
{
    explicit VMapping(std::size_t bytes)
        : bytes(bytes), at(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
    }
    ~VMapping() { ::munmap(at, bytes); }
    std::uintptr_t Address() const { return reinterpret_cast<std::uintptr_t>(at); }

    std::size_t bytes;
    void* at;
};
} // namespace

TEST(MemoryAdvice, OnlyTheWholeHugePagesInsideTheBufferAreAdvised)
{
    VMapping mapping(8 * HugePage);
    ASSERT_NE(mapping.at, MAP_FAILED);
    const std::uintptr_t first = (mapping.Address() + HugePage - 1) & ~(HugePage - 1);
    // A buffer that starts 5 small pages before a huge page and ends 2 small pages after the next but one.
    const std::uintptr_t start = first + HugePage - 5 * 4096;
    const std::size_t bytes = 5 * 4096 + 2 * HugePage + 2 * 4096;
    std::memset(reinterpret_cast<void*>(start), 0x5A, bytes);

    platform::AdviseHugePages(reinterpret_cast<void*>(start), bytes);
    // Less than one whole huge page, unaligned, or nothing: no advice and no fault.
    platform::AdviseHugePages(reinterpret_cast<void*>(first + 6 * HugePage + 4096), HugePage);
    platform::AdviseHugePages(reinterpret_cast<void*>(first + 5 * HugePage), HugePage - 4096);
    platform::AdviseHugePages(nullptr, 4 * HugePage);

    const std::vector<unsigned char> expected(bytes, 0x5A);
    EXPECT_EQ(std::memcmp(reinterpret_cast<void*>(start), expected.data(), bytes), 0);
    // A kernel without transparent huge pages refuses the advice; the buffer is then used as it is.
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "no transparent huge pages in this kernel";
    const auto advised = AdvisedRanges(mapping.Address(), mapping.Address() + mapping.bytes);
    ASSERT_EQ(advised.size(), 1u);
    EXPECT_EQ(advised[0].first, first + HugePage);
    EXPECT_EQ(advised[0].second, first + 3 * HugePage);
}

namespace
{
// The kilobytes of this process's memory that the mapping starting at the address holds in its page tables.
long ResidentKilobytes(std::uintptr_t address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line))
    {
        std::istringstream range(line);
        char dash = 0;
        std::uintptr_t a = 0, b = 0;
        if (range >> std::hex >> a >> dash >> b && dash == '-')
            inside = a == address;
        else if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}
} // namespace

// The pages of a read-only view of a file come into the view without a read of them; a view whose file another
// program cut short gets its pages up to the cut and neither faults nor waits at the pages beyond it.
TEST(MemoryAdvice, MappingPagesForReadingTakesTheFilesPagesAndStopsQuietlyWhereTheFileWasCut)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // A kernel before 5.14 refuses the advice; the pages are then left to fault.
    {
        VMapping probe(page);
        if (::madvise(probe.at, page, MADV_POPULATE_READ) != 0 && errno == EINVAL)
            GTEST_SKIP() << "no MADV_POPULATE_READ in this kernel";
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "страницы для чтения.bin";
    constexpr std::size_t Pages = 64;
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string(Pages * page, 'p');
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    void* view = ::mmap(nullptr, Pages * page, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(view, MAP_FAILED);
    const auto address = reinterpret_cast<std::uintptr_t>(view);
    EXPECT_EQ(ResidentKilobytes(address), 0);

    // The kernel may map a few neighbours of each page that it maps.
    platform::MapPagesForReading(static_cast<const char*>(view) + 1, 8 * page);
    EXPECT_GE(ResidentKilobytes(address), static_cast<long>(7 * page / 1024));

    std::filesystem::resize_file(path, 20 * page);
    platform::MapPagesForReading(view, Pages * page);
    EXPECT_EQ(ResidentKilobytes(address), static_cast<long>(20 * page / 1024));
    ::munmap(view, Pages * page);
    std::filesystem::remove(path);
}
