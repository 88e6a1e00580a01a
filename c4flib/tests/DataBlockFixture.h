#pragma once

// The fixture of the data block's tests: a ride file in a folder of its own, blocks of doubles filled from a pattern,
// and a file of one block that a test damages before it is read.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/tests/RideFileOracle.h"

inline constexpr std::int32_t AbsCoordType = 11;

inline std::string Pattern(std::size_t length)
{
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 31) % 7 + (i / 100) % 3);
    return bytes;
}

inline std::string Bytes(const VDataBlock& block)
{
    return std::string(reinterpret_cast<const char*>(block.GetData()), block.GetDataLength());
}

// A block of doubles filled from a pattern.
inline void MakeBlock(VDataBlock& block, std::int32_t dataType, const std::string& bytes, VBlockCompression compression,
                      std::int32_t elementType = VElementType::Double, std::uint64_t recordSize = 8)
{
    ASSERT_TRUE(block.Create(dataType, elementType, bytes.size(), bytes.size() / recordSize, recordSize, 3,
                             VBlockLayout::Records, compression));
    std::uint64_t position = 0;
    ASSERT_TRUE(block.WriteBytes(bytes.data(), bytes.size(), position));
}

class DataBlock : public ::testing::Test
{
protected:
    std::filesystem::path Path() const { return folder.Path() / "ride.c4f"; }

    void CreateFile() { file.Open(platform::ToWide(Path()), VFileOpenMode::Create); }

    void Reopen(VFileOpenMode mode = VFileOpenMode::ReadWrite)
    {
        file.Close();
        file.Open(platform::ToWide(Path()), mode);
    }

    // Writes one block of the bytes, lets damage change the stored file and opens it for reading.
    template <typename Damage>
    void WriteDamaged(const std::string& payload, VBlockCompression compression, Damage damage)
    {
        CreateFile();
        VDataBlock written;
        MakeBlock(written, AbsCoordType, payload, compression);
        ASSERT_TRUE(written.Write(file));
        file.Close();
        std::string bytes = oracle::ReadFile(Path());
        damage(bytes);
        oracle::WriteFile(Path(), bytes);
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
    }

    void ExpectRefusedLoad(VDataBlock& read)
    {
        EXPECT_FALSE(read.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
        EXPECT_FALSE(read.IsLoaded());
        EXPECT_EQ(read.GetData(), nullptr);
    }

    TempFolder folder;
    VBaseDataFile file;
};
