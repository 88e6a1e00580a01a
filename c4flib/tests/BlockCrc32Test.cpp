#include <gtest/gtest.h>

#include <string>

#include "c4flib/BlockCrc32.h"

TEST(BlockCrc32, MatchesTheStoredChecksumsOfRideFiles)
{
    EXPECT_EQ(ComputeBlockCrc32("abc", 3), 0xCA6598D0u);
    EXPECT_EQ(ComputeBlockCrc32("", 0), 0u);
}

TEST(BlockCrc32, UsesTheTableOfTheCommonCrc32)
{
    // With the common start value and final inversion the same table gives the common CRC-32.
    EXPECT_EQ(~ComputeBlockCrc32("abc", 3, 0xFFFFFFFFu), 0x352441C2u);
    EXPECT_EQ(~ComputeBlockCrc32("123456789", 9, 0xFFFFFFFFu), 0xCBF43926u);
}

TEST(BlockCrc32, ContinuesOverPieces)
{
    const std::string text = "measurement frames";
    const std::uint32_t whole = ComputeBlockCrc32(text.data(), text.size());
    const std::uint32_t first = ComputeBlockCrc32(text.data(), 5);
    EXPECT_EQ(ComputeBlockCrc32(text.data() + 5, text.size() - 5, first), whole);
}
