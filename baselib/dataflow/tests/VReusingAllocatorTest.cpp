// Objects made through the reusing allocator take the blocks of those freed before them.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

#include "baselib/dataflow/VReusingAllocator.h"

namespace
{
struct VSmall
{
    int value = 0;
};

struct VLarge
{
    std::array<double, 400> values{};
};

template <class T> std::shared_ptr<T> Make()
{
    return std::allocate_shared<T>(VReusingAllocator<T>());
}

TEST(ReusingAllocator, FreedBlocksAreTakenByTheNextObjectsOfTheirSize)
{
    std::vector<std::shared_ptr<VLarge>> batch;
    std::set<const void*> blocks;
    for (int i = 0; i < 20; ++i)
    {
        batch.push_back(Make<VLarge>());
        batch.back()->values[7] = 3;
        blocks.insert(batch.back().get());
    }
    batch.clear();
    // Another size takes none of the blocks kept for this one.
    const auto small = Make<VSmall>();
    EXPECT_FALSE(blocks.contains(small.get()));
    for (int i = 0; i < 20; ++i)
    {
        batch.push_back(Make<VLarge>());
        EXPECT_TRUE(blocks.contains(batch.back().get())) << i;
        // A fresh object, whatever its block held.
        EXPECT_EQ(batch.back()->values[7], 0);
    }
}

TEST(ReusingAllocator, TheBlocksAThreadKeepsOfEverySizeGoBackToTheHeapWhenReleased)
{
    ReleaseKeptBlocks();
    {
        std::vector<std::shared_ptr<VLarge>> large(20);
        std::vector<std::shared_ptr<VSmall>> small(30);
        for (auto& object : large)
            object = Make<VLarge>();
        for (auto& object : small)
            object = Make<VSmall>();
    }
    EXPECT_GE(ReleaseKeptBlocks(), 20 * sizeof(VLarge) + 30 * sizeof(VSmall));
    EXPECT_EQ(ReleaseKeptBlocks(), 0u);
    // The thread keeps what is freed from then on.
    std::set<const void*> blocks;
    for (int round = 0; round < 2; ++round)
    {
        const auto object = Make<VLarge>();
        blocks.insert(object.get());
    }
    EXPECT_EQ(blocks.size(), 1u);
}
} // namespace
