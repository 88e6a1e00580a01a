#include "baselib/platform/VHugePageAllocator.h"
#include "baselib/platform/tests/AddressSpace.h"
#include "baselib/platform/tests/AdvisedRanges.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

namespace
{
constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
constexpr std::size_t Threshold = platform::HugePageAllocationThreshold / sizeof(std::uint32_t);

using VValues = std::vector<std::uint32_t, platform::VHugePageAllocator<std::uint32_t>>;

std::uint32_t ValueAt(std::size_t i)
{
    return static_cast<std::uint32_t>(i * 2654435761U);
}

// The values up to kept are ValueAt's, the rest zero, as a resize given 0 leaves them.
::testing::AssertionResult HoldsValuesThenZeros(const VValues& values, std::size_t kept)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] != (i < kept ? ValueAt(i) : 0))
            return ::testing::AssertionFailure() << "value " << i << " of " << values.size() << " is " << values[i];
    return ::testing::AssertionSuccess();
}

// A large block starts on a huge page; a small one comes from the heap, where nothing is asked of its address.
::testing::AssertionResult PlacedForItsSize(const VValues& values)
{
    const auto start = reinterpret_cast<std::uintptr_t>(values.data());
    if (values.capacity() >= Threshold && start % HugePage != 0)
        return ::testing::AssertionFailure() << values.capacity() << " values at " << std::hex << start;
    return ::testing::AssertionSuccess();
}

} // namespace

// An array that grows from a few values past the threshold to megabytes that are not whole huge pages, and shrinks
// back, keeps its values at every step, whichever memory each step moves them between.
TEST(HugePageAllocator, AnArrayKeepsItsValuesAsItGrowsAndShrinksAcrossTheThreshold)
{
    const std::vector<std::size_t> counts{1, 1000, Threshold - 1, Threshold, 3 * Threshold + 12345};
    VValues values;
    for (std::size_t count : counts)
    {
        const std::size_t kept = values.size();
        values.resize(count, 0);
        ASSERT_TRUE(HoldsValuesThenZeros(values, kept));
        for (std::size_t i = kept; i < count; ++i)
            values[i] = ValueAt(i);
        values.shrink_to_fit();
        ASSERT_TRUE(PlacedForItsSize(values));
    }
    for (auto count = counts.rbegin() + 1; count != counts.rend(); ++count)
    {
        values.resize(*count);
        values.shrink_to_fit();
        ASSERT_EQ(values.capacity(), *count);
        ASSERT_TRUE(PlacedForItsSize(values));
        ASSERT_TRUE(HoldsValuesThenZeros(values, *count));
    }
}

// A growth given a value clears the numbers it adds, small and large, in capacity that held values, and keeps the
// values before them.
TEST(HugePageAllocator, AGrowthGivenAValueClearsTheNumbersItAdds)
{
    for (std::size_t count : {std::size_t{1000}, 2 * Threshold})
    {
        VValues values;
        values.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            values[i] = ValueAt(i);
        values.resize(count / 2);
        values.resize(count, 0);
        EXPECT_TRUE(HoldsValuesThenZeros(values, count / 2)) << count;
    }
}

// A large block is a mapping of its own, advised for huge pages before its first write, and is given back whole.
// It ends on a huge page where its last huge page is at least half used; a shorter end is left to small pages,
// so that no block takes a huge page of memory for a few bytes.
TEST(HugePageAllocator, ALargeBlockIsAMappingAdvisedForHugePagesThatGoesWithIt)
{
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "no transparent huge pages in this kernel";
    constexpr std::size_t PerHugePage = HugePage / sizeof(std::uint32_t);
    struct Case
    {
        std::size_t count;
        std::size_t advisedHugePages;
    };
    const Case cases[] = {
        {2 * Threshold, 4},
        {2 * Threshold + 1, 4},
        {2 * Threshold + PerHugePage / 2 - 1, 4},
        {2 * Threshold + PerHugePage / 2, 5},
        {2 * Threshold + PerHugePage - 1, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        std::uintptr_t start = 0, end = 0;
        {
            const VValues values(c.count);
            start = reinterpret_cast<std::uintptr_t>(values.data());
            end = start + c.advisedHugePages * HugePage;
            const auto advised = AdvisedRanges(start - HugePage, end + HugePage);
            ASSERT_EQ(advised.size(), 1U);
            EXPECT_EQ(advised[0].first, start);
            EXPECT_EQ(advised[0].second, end);
        }
        EXPECT_TRUE(AdvisedRanges(start, end).empty());
    }
}

// A large block that the address space has no room for is std::bad_alloc, as std::allocator's.
TEST(HugePageAllocator, ABlockThatCannotBeHadIsBadAlloc)
{
    const auto refused = []
    {
        const rlimit limit{MappedBytes() + (rlim_t{16} << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(2);
        try
        {
            const VValues values(16 * Threshold);
            std::_Exit(3);
        }
        catch (const std::bad_alloc&)
        {
            std::_Exit(0);
        }
    };
    EXPECT_EXIT(refused(), ::testing::ExitedWithCode(0), "");
}
