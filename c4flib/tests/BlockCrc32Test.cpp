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

TEST(BlockCrc32, AgreesWithTheBitwiseRegisterAtEveryLengthAndAlignment)
{
    // The register one bit at a time, as the format defines it.
    const auto bitwise = [](const std::uint8_t* bytes, std::size_t length, std::uint32_t crc)
    {
        for (std::size_t i = 0; i < length; ++i)
        {
            crc ^= bytes[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return crc;
    };
    std::string bytes((1u << 20) + 64, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t length : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{31}, std::size_t{64},
                               std::size_t{1000}, std::size_t{1u << 20}})
        for (std::size_t offset = 0; offset < 4; ++offset)
            for (std::uint32_t start : {0u, 0xCA6598D0u})
                ASSERT_EQ(ComputeBlockCrc32(data + offset, length, start), bitwise(data + offset, length, start))
                    << length << " at " << offset << " from " << start;
}
