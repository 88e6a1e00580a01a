/*
 * Pins the block checksum: the reflected CRC-32 polynomial with a register that starts at zero and
 * isn't inverted at the end. The function is compared with fixed values, with a plain bitwise loop
 * and with zlib, whose start value and final inversion have to be undone first. The last test
 * loads the blocks of a committed ride file and expects no error in the log.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
// Bytes that look like no pattern.
std::string Scrambled(std::size_t length)
{
    // The bytes depend only on their index, so a failure at some length and offset can be
    // repeated. Byte 0 is 0 and byte 1 is 0xBB (2654435761 >> 13 is 324027, of which the low eight
    // bits are kept).
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    return bytes;
}
} // namespace

TEST(BlockCrc32, MatchesTheStoredChecksumsOfRideFiles)
{
    EXPECT_EQ(ComputeBlockCrc32("abc", 3), 0xCA6598D0u);
    EXPECT_EQ(ComputeBlockCrc32("", 0), 0u);
}

TEST(BlockCrc32, UsesTheTableOfTheCommonCrc32)
{
    // With the common start value and final inversion the same table gives the common CRC-32.
    EXPECT_EQ(~ComputeBlockCrc32("abc", 3, 0xFFFFFFFFu), 0x352441C2u);
    // 0xCBF43926 is the well-known check value of CRC-32 for these nine digits.
    EXPECT_EQ(~ComputeBlockCrc32("123456789", 9, 0xFFFFFFFFu), 0xCBF43926u);
}

TEST(BlockCrc32, ContinuesOverPieces)
{
    const std::string text = "measurement frames";
    const std::uint32_t whole = ComputeBlockCrc32(text.data(), text.size());
    const std::uint32_t first = ComputeBlockCrc32(text.data(), 5);
    // The result of the first 5 bytes serves as start value for the other 13. This works without
    // any correction because the register isn't inverted at either end.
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
            // The lowest bit decides whether the polynomial is mixed in after the shift, since
            // this is the reflected form.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return crc;
    };
    // The 64 spare bytes keep the longest run, 1 MiB at offset 3, inside the buffer.
    const std::string bytes = Scrambled((1u << 20) + 64);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t length : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{31}, std::size_t{64},
                               std::size_t{1000}, std::size_t{1u << 20}})
        for (std::size_t offset = 0; offset < 4; ++offset)
            for (std::uint32_t start : {0u, 0xCA6598D0u})
                ASSERT_EQ(ComputeBlockCrc32(data + offset, length, start), bitwise(data + offset, length, start))
                    << length << " at " << offset << " from " << start;
}

TEST(BlockCrc32, EqualsZlibsCrc32AtEverySize)
{
    // Below, at and above the sizes where the fast paths of a CRC-32 change (words, vector folds, large buffers).
    const std::string bytes = Scrambled((4u << 20) + 3);
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    for (std::size_t length : {1, 3, 15, 16, 17, 63, 64, 65, 255, 256, 1023, 4096, 8191, 65536, 1 << 20, (4 << 20) + 3})
        for (std::uint32_t start : {0u, 0x12345678u})
        {
            // zlib inverts the value on entry and again on return. Passing ~start makes its
            // register begin at start, and the outer inversion undoes the last one.
            const std::uint32_t zlib = ~static_cast<std::uint32_t>(crc32_z(~start, data, length));
            ASSERT_EQ(ComputeBlockCrc32(data, length, start), zlib) << length << " from " << start;
        }
}

TEST(BlockCrc32, TheStoredChecksumsOfTheCommittedRideFileRead)
{
    const std::filesystem::path file = std::filesystem::path(C4F_TEST_DATA) / "small_ride.s4f";
    const std::vector<oracle::Block> blocks = oracle::Blocks(oracle::ReadFile(file));
    VMainFile ride;
    ride.Open(platform::ToWide(file), VFileOpenMode::Read);
    std::size_t summed = 0;
    VLogCapture log;
    for (const oracle::Block& block : blocks)
    {
        SCOPED_TRACE(block.dataType);
        VDataBlock loaded;
        EXPECT_TRUE(loaded.LoadByType(ride, block.dataType, VPayloadUse::Copy));
        // Blocks with a stored checksum of 0 aren't counted. Requiring at least one other keeps
        // the test from passing on a file without checksums.
        if (block.crc != 0)
            ++summed;
    }
    EXPECT_GT(summed, 0u);
    EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
}
