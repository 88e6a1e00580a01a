#include "baselib/platform/MemoryAdvice.h"
#include "baselib/platform/tests/AdvisedRanges.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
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
