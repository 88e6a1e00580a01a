// Where a block's own buffer lives: a buffer of megabytes, read or made, is a mapping advised for transparent huge
// pages, so that filling it faults once per 2 MiB; a small one comes from the heap. Either way a made buffer starts
// as zeros and a read one holds the stored bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/VHugePageAllocator.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/AdvisedRanges.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"

namespace
{
constexpr std::int32_t DataType = 40;

// Bytes that zstd packs but not to nothing.
std::string Pattern(std::size_t length)
{
    std::string bytes(length, '\0');
    std::uint32_t state = 2463534242u;
    for (std::size_t i = 0; i < length; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<char>(i % 4 == 3 ? state & 0x0F : 0x40);
    }
    return bytes;
}

bool Advised(const VDataBlock& block)
{
    const auto start = reinterpret_cast<std::uintptr_t>(block.GetData());
    return !AdvisedRanges(start, start + block.GetDataLength()).empty();
}

bool AllZeros(const VDataBlock& block)
{
    for (std::uint64_t i = 0; i < block.GetDataLength(); ++i)
        if (block.GetData()[i] != 0)
            return false;
    return true;
}
} // namespace

TEST(DataBlockMemory, ABufferOfMegabytesIsInHugePagesAndEachBufferStartsAsItMust)
{
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "no transparent huge pages in this kernel";
    const TempFolder folder;
    const std::filesystem::path path = folder.Path() / "ride.c4f";
    const std::size_t sizes[] = {4096, 8 << 20};
    for (const VBlockCompression compression : {VBlockCompression::Zstd, VBlockCompression::Plain})
        for (const std::size_t size : sizes)
        {
            SCOPED_TRACE(std::to_string(size) + (compression == VBlockCompression::Zstd ? " zstd" : " plain"));
            const bool large = size >= platform::HugePageAllocationThreshold;
            const std::string bytes = Pattern(size);
            {
                VBaseDataFile file;
                file.Open(platform::ToWide(path), VFileOpenMode::Create);
                VDataBlock made;
                ASSERT_TRUE(made.Create(DataType, VElementType::Float, size, size / 4, 4, 1, VBlockLayout::Records,
                                        compression));
                EXPECT_TRUE(AllZeros(made));
                EXPECT_EQ(Advised(made), large);
                std::uint64_t position = 0;
                ASSERT_TRUE(made.WriteBytes(bytes.data(), bytes.size(), position));
                ASSERT_TRUE(made.Write(file));
            }
            VBaseDataFile file;
            file.Open(platform::ToWide(path), VFileOpenMode::Read);
            VDataBlock read;
            ASSERT_TRUE(read.LoadByType(file, DataType, VPayloadUse::Copy));
            ASSERT_TRUE(read.OwnsData());
            EXPECT_EQ(Advised(read), large);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()), read.GetDataLength()), bytes);
        }
}
