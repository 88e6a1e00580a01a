#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zstd.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
constexpr std::int32_t AbsCoordType = 11;

std::string Pattern(std::size_t length)
{
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 31) % 7 + (i / 100) % 3);
    return bytes;
}

std::string Bytes(const VDataBlock& block)
{
    return std::string(reinterpret_cast<const char*>(block.GetData()), block.GetDataLength());
}

// A block of doubles filled from a pattern.
void MakeBlock(VDataBlock& block, std::int32_t dataType, const std::string& bytes, VBlockCompression compression,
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
} // namespace

TEST_F(DataBlock, StartsEmptyAndRefusesAZeroLength)
{
    VDataBlock block;
    EXPECT_FALSE(block.IsLoaded());
    EXPECT_EQ(block.GetDataType(), -1);
    EXPECT_EQ(block.GetElementType(), -1);
    EXPECT_EQ(block.GetStatusText(), L"Загрузка не производилась");
    EXPECT_FALSE(block.Create(5, VElementType::Float, 0, 0, 4, 1, VBlockLayout::Records, VBlockCompression::Plain));
    EXPECT_EQ(block.GetStatusText(), L"Некорректный набор параметров для выполнения операции");
    EXPECT_FALSE(block.IsLoaded());
    EXPECT_EQ(block.GetData(), nullptr);
}

TEST_F(DataBlock, CompressedBlockReadsBackTheSameBytes)
{
    CreateFile();
    const std::string bytes = Pattern(8 * 5000);
    VDataBlock written;
    MakeBlock(written, AbsCoordType, bytes, VBlockCompression::Zstd);
    ASSERT_TRUE(written.Write(file));
    EXPECT_EQ(written.GetStatusText(), L"");
    file.Close();

    const std::vector<oracle::Block> blocks = oracle::Blocks(oracle::ReadFile(Path()));
    ASSERT_EQ(blocks.size(), 1u);
    const oracle::Block& stored = blocks[0];
    EXPECT_EQ(stored.flags, 0xE0u | 0x800u | 0x1u | 0x2u | 0x8u);
    EXPECT_LT(stored.storedLength, bytes.size());
    EXPECT_EQ(stored.uncompressedLength, bytes.size());
    EXPECT_EQ(stored.algorithm, 1);
    EXPECT_EQ(stored.recordCount, 5000u);
    EXPECT_EQ(stored.recordSize, 8u);
    EXPECT_EQ(stored.elementType, 1u);
    EXPECT_EQ(stored.recordVersion, 3u);
    EXPECT_EQ(stored.crc, ComputeBlockCrc32(bytes.data(), bytes.size()));
    EXPECT_EQ(stored.programVersion, GetProgramVersionNarrow());

    Reopen(VFileOpenMode::Read);
    VDataBlock read;
    ASSERT_TRUE(read.LoadByType(file, AbsCoordType, VPayloadUse::InPlace));
    EXPECT_EQ(Bytes(read), bytes);
    EXPECT_TRUE(read.IsCompressed());
    EXPECT_TRUE(read.OwnsData());
    EXPECT_EQ(read.GetAlgorithm(), 1);
    EXPECT_EQ(read.GetRecordCount(), 5000u);
    EXPECT_EQ(read.GetRecordSize(), 8u);
    EXPECT_EQ(read.GetElementType(), VElementType::Double);
    EXPECT_EQ(read.GetStoredLength(), stored.storedLength);
    EXPECT_EQ(read.GetProgramVersion(), GetProgramVersion());
    EXPECT_EQ(read.GetStatusText(), L"");
}

TEST_F(DataBlock, PlainBlockIsReadInPlaceOrAsACopy)
{
    CreateFile();
    const std::string bytes = Pattern(800);
    VDataBlock written;
    MakeBlock(written, AbsCoordType, bytes, VBlockCompression::Plain);
    written.SetCreationTime(VDateTime(2024, 5, 6, 7, 8, 9, 10));
    ASSERT_TRUE(written.Write(file));
    Reopen(VFileOpenMode::Read);

    VDataBlock inPlace;
    ASSERT_TRUE(inPlace.LoadByType(file, AbsCoordType, VPayloadUse::InPlace));
    EXPECT_FALSE(inPlace.OwnsData());
    EXPECT_EQ(inPlace.GetData(), file.GetEntry(0)->payload);
    EXPECT_EQ(Bytes(inPlace), bytes);
    EXPECT_EQ(inPlace.GetCreationTime().FormatIso(VTimeKind::Milliseconds), L"2024-05-06 07:08:09.010");

    VDataBlock copy;
    ASSERT_TRUE(copy.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
    EXPECT_TRUE(copy.OwnsData());
    file.Close();
    EXPECT_EQ(Bytes(copy), bytes);
}

TEST_F(DataBlock, BlockReadInPlaceIsWrittenBackWhole)
{
    struct Case
    {
        const char* name;
        VBlockCompression compression;
        bool otherFile;
    };
    const std::vector<Case> cases = {
        {"into its own file, replacing itself", VBlockCompression::Plain, false},
        {"into its own file, compressed", VBlockCompression::Zstd, false},
        {"into another file", VBlockCompression::Plain, true},
    };
    const std::string bytes = Pattern(8 * 3000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CreateFile();
        VDataBlock written;
        MakeBlock(written, AbsCoordType, bytes, VBlockCompression::Plain);
        ASSERT_TRUE(written.Write(file));
        VDataBlock other;
        MakeBlock(other, 10, Pattern(40), VBlockCompression::Plain);
        ASSERT_TRUE(other.Write(file));
        Reopen();

        VDataBlock block;
        ASSERT_TRUE(block.LoadByType(file, AbsCoordType, VPayloadUse::InPlace));
        ASSERT_FALSE(block.OwnsData());
        block.SetCompressed(c.compression);
        VBaseDataFile copy;
        if (c.otherFile)
            copy.Open(platform::ToWide(folder.Path() / "copy.c4f"), VFileOpenMode::Create);
        VBaseDataFile& target = c.otherFile ? copy : file;
        ASSERT_TRUE(block.Write(target));
        // The buffer keeps its bytes after the file it was read from has changed.
        EXPECT_EQ(Bytes(block), bytes);

        VDataBlock read;
        ASSERT_TRUE(read.LoadByType(target, AbsCoordType, VPayloadUse::Copy));
        EXPECT_EQ(Bytes(read), bytes);
        EXPECT_EQ(target.GetBlockCount(), c.otherFile ? 1u : 2u);
        copy.Close();
        file.Close();
    }
}

TEST_F(DataBlock, LoadByTypeReportsAClosedFileAndAMissingBlock)
{
    VDataBlock block;
    EXPECT_FALSE(block.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
    EXPECT_EQ(block.GetStatusText(), L"Файл данных не загружен");
    CreateFile();
    EXPECT_FALSE(block.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
    EXPECT_EQ(block.GetStatusText(), L"Отсутствует блок данных в файле");
}

TEST_F(DataBlock, OneChangedPayloadByteFailsTheChecksum)
{
    ASSERT_NO_FATAL_FAILURE(
        WriteDamaged(Pattern(64), VBlockCompression::Plain, [](std::string& ride) { ride[1088 + 128 + 17] ^= 0x01; }));
    VLogCapture log;
    VDataBlock read;
    ExpectRefusedLoad(read);
    EXPECT_EQ(read.GetStatusText(), L"Загрузка не производилась");
    EXPECT_TRUE(log.Has(L"Контрольная сумма блока не совпадает с записанной в заголовке [11]"));
}

TEST_F(DataBlock, ZeroChecksumIsNotTested)
{
    const std::string payload = "any bytes at all";
    oracle::WriteFile(Path(), oracle::FileHeader() +
                                  oracle::BlockHeader(7, static_cast<std::uint32_t>(payload.size()), 0xE0, 0, 0, 0, 0) +
                                  payload);
    file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
    VDataBlock read;
    ASSERT_TRUE(read.LoadByType(file, 7, VPayloadUse::Copy));
    EXPECT_EQ(Bytes(read), payload);
    // Neither record count nor record size: one record of the whole payload.
    EXPECT_EQ(read.GetRecordCount(), 1u);
    EXPECT_EQ(read.GetRecordSize(), payload.size());
    EXPECT_EQ(read.GetElementType(), VElementType::UserDefined);
}

TEST_F(DataBlock, DamagedCompressedPayloadFailsTheRead)
{
    ASSERT_NO_FATAL_FAILURE(WriteDamaged(Pattern(8 * 3000), VBlockCompression::Zstd,
                                         [](std::string& ride)
                                         {
                                             const std::size_t payload = 1088 + 128;
                                             for (std::size_t i = 20; i < 40; ++i)
                                                 ride[payload + i] = static_cast<char>(0xFF);
                                         }));
    VLogCapture log;
    VDataBlock read;
    ExpectRefusedLoad(read);
    EXPECT_FALSE(log.Texts().empty());
}

TEST_F(DataBlock, AFrameThatFailsMidwayLeavesTheNextReadWhole)
{
    // The reads of a thread share one decompression context: a frame refused in the middle of its blocks must
    // not leave anything of itself for the next one.
    const std::string payload = Pattern(8 * 3000);
    ASSERT_NO_FATAL_FAILURE(WriteDamaged(payload, VBlockCompression::Zstd,
                                         [](std::string& ride)
                                         {
                                             const std::size_t stored = 1088 + 128;
                                             for (std::size_t i = 20; i < 40; ++i)
                                                 ride[stored + i] = static_cast<char>(0xFF);
                                         }));
    VDataBlock damaged;
    ExpectRefusedLoad(damaged);
    file.Close();

    CreateFile();
    VDataBlock written;
    MakeBlock(written, AbsCoordType, payload, VBlockCompression::Zstd);
    ASSERT_TRUE(written.Write(file));
    Reopen(VFileOpenMode::Read);
    VDataBlock read;
    ASSERT_TRUE(read.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
    EXPECT_EQ(Bytes(read), payload);
}

TEST_F(DataBlock, FrameDeclaringMoreThanItCanHoldIsRefused)
{
    // A zstd frame of 16 bytes that declares 1 GiB of content: magic, single-segment descriptor with an
    // 8-byte content size, one empty last raw block.
    std::string frame("\x28\xB5\x2F\xFD\xE0", 5);
    std::string size(8, '\0');
    le::Store<std::uint64_t>(size.data(), 1ull << 30);
    frame += size + std::string("\x01\x00\x00", 3);
    oracle::WriteFile(Path(), oracle::FileHeader() + oracle::BlockHeader(7, 16, 0xE0 | 0x800, 0, 0, 0, 0) + frame);

    file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
    VDataBlock read;
    EXPECT_FALSE(read.LoadByType(file, 7, VPayloadUse::Copy));
    EXPECT_EQ(read.GetStatusText(), L"Ошибка распаковки ZSTD");
    EXPECT_EQ(read.GetData(), nullptr);
}

TEST_F(DataBlock, FrameYieldingMoreThanItsRecordsHoldIsRefused)
{
    // 5000 doubles whose header claims 16 of them: the frame would fill 40,000 bytes where 128 are claimed.
    WriteDamaged(Pattern(8 * 5000), VBlockCompression::Zstd,
                 [](std::string& ride) { le::Store<std::uint32_t>(ride.data() + 1088 + 16, 16); });
    VLogCapture log;
    VDataBlock read;
    ExpectRefusedLoad(read);
    EXPECT_EQ(read.GetStatusText(), L"Ошибка распаковки ZSTD");
    const std::vector<std::wstring> texts = log.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        L"Размер разархивированного блока [40000] больше заявленного в заголовке [128]"),
              texts.end());
}

TEST_F(DataBlock, WritingATypeTheFileHoldsReplacesItAtTheEnd)
{
    CreateFile();
    VDataBlock first;
    MakeBlock(first, AbsCoordType, Pattern(80), VBlockCompression::Plain);
    ASSERT_TRUE(first.Write(file));
    VDataBlock other;
    MakeBlock(other, 10, Pattern(40), VBlockCompression::Plain);
    ASSERT_TRUE(other.Write(file));
    VDataBlock replacement;
    MakeBlock(replacement, AbsCoordType, Pattern(160), VBlockCompression::Zstd);
    ASSERT_TRUE(replacement.Write(file));
    file.Close();

    const std::vector<oracle::Block> blocks = oracle::Blocks(oracle::ReadFile(Path()));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].dataType, 10u);
    EXPECT_EQ(blocks[1].dataType, 11u);
    EXPECT_EQ(blocks[1].uncompressedLength, 160u);
}

TEST_F(DataBlock, WritingOverABlockCutInsideItsHeaderLeavesTheNewBlockLast)
{
    CreateFile();
    VDataBlock coords;
    MakeBlock(coords, AbsCoordType, Pattern(80), VBlockCompression::Plain);
    ASSERT_TRUE(coords.Write(file));
    VDataBlock aprinfo;
    MakeBlock(aprinfo, 10, Pattern(400), VBlockCompression::Plain);
    ASSERT_TRUE(aprinfo.Write(file));
    file.Close();
    const std::string whole = oracle::ReadFile(Path());
    oracle::WriteFile(Path(), whole.substr(0, whole.size() - 400 - 128 + 70));

    file.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
    ASSERT_EQ(file.GetBlockCount(), 2u);
    VDataBlock replacement;
    MakeBlock(replacement, 10, Pattern(96), VBlockCompression::Plain);
    ASSERT_TRUE(replacement.Write(file));
    file.Close();

    const std::string bytes = oracle::ReadFile(Path());
    const std::vector<oracle::Block> blocks = oracle::Blocks(bytes);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].payload, Pattern(80));
    EXPECT_EQ(blocks[1].dataType, 10u);
    EXPECT_EQ(blocks[1].payload, Pattern(96));
    EXPECT_EQ(blocks[1].offset + 128 + 96, bytes.size());
}

TEST_F(DataBlock, MainFileReplacesItsOneBlockOfAType)
{
    CreateFile();
    le::Store<std::uint32_t>(file.GetUserHeader() + VRideHeaderLayout::StationCode, 2000);
    VDataBlock coords;
    MakeBlock(coords, AbsCoordType, Pattern(80), VBlockCompression::Plain);
    ASSERT_TRUE(coords.Write(file));
    file.Close();

    VMainFile ride;
    ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
    VDataBlock replacement;
    MakeBlock(replacement, AbsCoordType, Pattern(96), VBlockCompression::Plain);
    {
        // A save that runs its course has nothing to repair: the log tells of no second block.
        VLogCapture log;
        ASSERT_TRUE(replacement.Write(ride));
        EXPECT_TRUE(log.Texts(LogLevelWarn).empty()) << testing::PrintToString(log.Texts(LogLevelWarn));
    }
    ASSERT_EQ(ride.GetBlockCount(), 1u);
    VDataBlock read;
    ASSERT_TRUE(read.LoadByType(ride, AbsCoordType, VPayloadUse::Copy));
    EXPECT_EQ(Bytes(read), Pattern(96));
}

TEST_F(DataBlock, FailedWriteKeepsTheBlockItWasToReplace)
{
    // A file already close to the 2 GiB limit: a sparse block after the one to replace.
    const std::uint32_t hugeLength = 0x7FFF0000u - 1088 - 2 * 128 - 80;
    const std::string coords = Pattern(80);
    std::string bytes =
        oracle::FileHeader() +
        oracle::BlockHeader(11, 80, 0xE0 | 0x3 | 0x8, 10, 8, 1, ComputeBlockCrc32(coords.data(), coords.size())) +
        coords + oracle::BlockHeader(99, hugeLength, 0xE0, 0, 0, 0, 0);
    oracle::WriteFile(Path(), bytes);
    std::filesystem::resize_file(Path(), bytes.size() + hugeLength);

    file.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
    ASSERT_EQ(file.GetBlockCount(), 2u);
    VDataBlock replacement;
    MakeBlock(replacement, AbsCoordType, Pattern(8 * 1024 * 1024), VBlockCompression::Plain);
    EXPECT_FALSE(replacement.Write(file));
    EXPECT_EQ(replacement.GetStatusText(), L"Не удалось записать блок в файл");

    ASSERT_EQ(file.GetBlockCount(), 2u);
    VDataBlock kept;
    ASSERT_TRUE(kept.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
    EXPECT_EQ(Bytes(kept), coords);
}

TEST_F(DataBlock, AbsCoordWithFourByteRecordsIsLoggedAndWritten)
{
    CreateFile();
    VLogCapture log;
    VDataBlock block;
    MakeBlock(block, AbsCoordType, Pattern(40), VBlockCompression::Plain, VElementType::Float, 4);
    EXPECT_TRUE(block.Write(file));
    EXPECT_TRUE(log.Has(L"Попытка записать абсолютную координату с записью типа 0 (sizeof=4)"));
    EXPECT_EQ(file.GetBlockCount(), 1u);
}

TEST_F(DataBlock, UserDefinedRecordsLeaveTheElementTypeOut)
{
    CreateFile();
    VDataBlock block;
    ASSERT_TRUE(
        block.Create(20, VElementType::UserDefined, 12, 0, 0, 1, VBlockLayout::MultiRecord, VBlockCompression::Plain));
    block.SetMultiRecordCount(4);
    std::uint64_t position = 0;
    ASSERT_TRUE(block.WriteBytes("twelve bytes", 12, position));
    ASSERT_TRUE(block.Write(file));
    file.Close();
    const oracle::Block stored = oracle::Blocks(oracle::ReadFile(Path())).at(0);
    EXPECT_EQ(stored.flags, 0xE0u | 0x400u);
    EXPECT_EQ(stored.elementType, 0u);
    EXPECT_EQ(stored.multiRecordCount, 4u);
    EXPECT_EQ(stored.uncompressedLength, 0u);
}

TEST(TaggedFields, ValuesReadBackAsWritten)
{
    VSpeeds speeds;
    speeds.SetSpeed(PassengerCategory, 120);
    speeds.SetSpeed(FreightCategory, 80);
    const std::vector<std::uint8_t> raw = {1, 2, 3, 0, 255};
    const std::wstring text = L"Дефектоскоп №5";
    const VDateTime when(2025, 3, 4, 5, 6, 7, 8);

    VDataBlock block;
    const std::uint64_t length = GetSerializedStringSize(text) + 20 + 44 + GetTaggedBytesSize(raw);
    ASSERT_TRUE(
        block.Create(1, VElementType::UserDefined, length, 1, 0, 1, VBlockLayout::Records, VBlockCompression::Plain));
    std::uint64_t position = 0;
    ASSERT_TRUE(WriteTaggedString(text, block, position));
    EXPECT_EQ(position, 8 + WStringToUtf8(text).size());
    ASSERT_TRUE(WriteTaggedDateTime(when, block, position));
    ASSERT_TRUE(WriteTaggedSpeeds(speeds, block, position));
    ASSERT_TRUE(WriteTaggedBytes(raw, block, position));
    EXPECT_EQ(position, length);
    EXPECT_FALSE(WriteTaggedBytes(raw, block, position));
    EXPECT_EQ(le::U32(block.GetData()), VFieldTag::Utf8Text);

    position = 0;
    std::wstring readText;
    VDateTime readWhen;
    VSpeeds readSpeeds;
    std::vector<std::uint8_t> readRaw = {9, 9};
    ASSERT_TRUE(ReadTaggedString(readText, block, position));
    ASSERT_TRUE(ReadTaggedDateTime(readWhen, block, position));
    ASSERT_TRUE(ReadTaggedSpeeds(readSpeeds, block, position));
    ASSERT_TRUE(ReadTaggedBytes(readRaw, block, position));
    EXPECT_EQ(readText, text);
    EXPECT_EQ(readWhen.FormatIso(VTimeKind::Milliseconds), when.FormatIso(VTimeKind::Milliseconds));
    EXPECT_EQ(readSpeeds, speeds);
    EXPECT_EQ(readRaw, raw);
    EXPECT_EQ(position, length);
}

TEST(TaggedFields, Utf16TextIsRead)
{
    const std::u16string units = u"Путь 1";
    VDataBlock block;
    ASSERT_TRUE(block.Create(1, VElementType::UserDefined, 8 + 2 * units.size(), 1, 0, 1, VBlockLayout::Records,
                             VBlockCompression::Plain));
    std::uint64_t position = 0;
    std::uint8_t head[8];
    le::Store(head, VFieldTag::Utf16Text);
    le::Store(head + 4, static_cast<std::uint32_t>(units.size()));
    ASSERT_TRUE(block.WriteBytes(head, 8, position));
    for (char16_t unit : units)
    {
        std::uint8_t pair[2];
        le::Store(pair, static_cast<std::uint16_t>(unit));
        ASSERT_TRUE(block.WriteBytes(pair, 2, position));
    }
    position = 0;
    std::wstring text;
    ASSERT_TRUE(ReadTaggedString(text, block, position));
    EXPECT_EQ(text, L"Путь 1");
}

TEST(TaggedFields, AWrongTagStopsAfterTheTag)
{
    VDataBlock block;
    ASSERT_TRUE(
        block.Create(1, VElementType::UserDefined, 64, 1, 0, 1, VBlockLayout::Records, VBlockCompression::Plain));
    std::uint64_t position = 0;
    ASSERT_TRUE(WriteTaggedDateTime(VDateTime(2020, 1, 1), block, position));
    position = 0;
    std::wstring text;
    EXPECT_FALSE(ReadTaggedString(text, block, position));
    EXPECT_EQ(position, 4u);
    position = 0;
    VSpeeds speeds;
    EXPECT_FALSE(ReadTaggedSpeeds(speeds, block, position));
    EXPECT_EQ(position, 4u);
}

TEST(TaggedFields, ReadersNeverPassTheDataLength)
{
    // A text field whose length word claims more bytes than the block holds.
    VDataBlock block;
    ASSERT_TRUE(
        block.Create(1, VElementType::UserDefined, 12, 1, 0, 1, VBlockLayout::Records, VBlockCompression::Plain));
    std::uint8_t field[12];
    le::Store(field, VFieldTag::Utf8Text);
    le::Store(field + 4, std::uint32_t{1000});
    std::memcpy(field + 8, "abcd", 4);
    std::uint64_t position = 0;
    ASSERT_TRUE(block.WriteBytes(field, 12, position));

    position = 0;
    std::wstring text;
    EXPECT_FALSE(ReadTaggedString(text, block, position));
    position = 10;
    std::uint8_t out[4];
    EXPECT_FALSE(ReadBufferBytes(out, 4, block, position));
    EXPECT_EQ(position, 10u);
    EXPECT_TRUE(ReadBufferBytes(out, 2, block, position));
    EXPECT_EQ(position, 12u);
}

TEST_F(DataBlock, ManyBlocksPlainAndCompressedReadBackWithTheirHeaders)
{
    // Every element type, each plain and compressed, back to back in one file.
    struct Case
    {
        std::int32_t dataType;
        std::int32_t elementType;
        std::uint64_t recordSize;
        VBlockCompression compression;
        std::string bytes;
    };
    const std::uint64_t sizes[] = {4, 8, 4, 4, 4, 4, 1, 1, 2, 2};
    std::vector<Case> cases;
    for (std::int32_t i = 0; i < 20; ++i)
    {
        const std::int32_t element = i % 10;
        const std::uint64_t size = sizes[element];
        cases.push_back({100 + i, element, size, i < 10 ? VBlockCompression::Plain : VBlockCompression::Zstd,
                         Pattern(size * (1000 + 37 * static_cast<std::uint64_t>(i)))});
    }
    cases.push_back({200, VElementType::Char, 1, VBlockCompression::Plain, "abc"});
    CreateFile();
    for (const Case& c : cases)
    {
        VDataBlock block;
        MakeBlock(block, c.dataType, c.bytes, c.compression, c.elementType, c.recordSize);
        ASSERT_TRUE(block.Write(file));
    }
    file.Close();

    const std::string bytes = oracle::ReadFile(Path());
    const std::vector<oracle::Block> blocks = oracle::Blocks(bytes);
    ASSERT_EQ(blocks.size(), cases.size());
    EXPECT_EQ(blocks.back().offset + 128 + blocks.back().storedLength, bytes.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const oracle::Block& stored = blocks[i];
        SCOPED_TRACE(c.dataType);
        const bool zstd = c.compression == VBlockCompression::Zstd;
        EXPECT_EQ(stored.headerLength, 128u);
        EXPECT_EQ(stored.marker, std::string("DATABLK\0", 8));
        EXPECT_EQ(stored.dataType, static_cast<std::uint32_t>(c.dataType));
        EXPECT_EQ(stored.flags, 0xE0u | 0x1u | 0x2u | 0x8u | (zstd ? 0x800u : 0u));
        EXPECT_EQ(stored.elementType, static_cast<std::uint32_t>(c.elementType));
        EXPECT_EQ(stored.recordSize, c.recordSize);
        EXPECT_EQ(stored.recordCount, c.bytes.size() / c.recordSize);
        EXPECT_EQ(stored.recordVersion, 3u);
        EXPECT_EQ(stored.crc, ComputeBlockCrc32(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(stored.uncompressedLength, zstd ? c.bytes.size() : 0u);
        EXPECT_EQ(stored.algorithm, zstd ? 1 : 0);
        if (zstd)
            EXPECT_LT(stored.storedLength, c.bytes.size());
        else
            EXPECT_EQ(stored.payload, c.bytes);
    }

    EXPECT_EQ(blocks.back().crc, 0xCA6598D0u);

    Reopen(VFileOpenMode::Read);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dataType);
        VDataBlock read;
        ASSERT_TRUE(read.LoadByType(file, c.dataType, VPayloadUse::Copy));
        EXPECT_EQ(Bytes(read), c.bytes);
        EXPECT_EQ(read.GetElementType(), c.elementType);
        EXPECT_EQ(read.GetRecordCount(), c.bytes.size() / c.recordSize);
        EXPECT_EQ(read.IsCompressed(), c.compression == VBlockCompression::Zstd);
    }
}

TEST_F(DataBlock, PayloadThatDecompressesToLessThanItsHeaderSaysFailsTheRead)
{
    const std::string bytes = Pattern(8 * 2000);
    // The block header claims 64 bytes more than the frame holds.
    ASSERT_NO_FATAL_FAILURE(
        WriteDamaged(bytes, VBlockCompression::Zstd,
                     [&bytes](std::string& ride)
                     { oracle::PutU32(ride, 1088 + 84, static_cast<std::uint32_t>(bytes.size() + 64)); }));
    VLogCapture log;
    VDataBlock read;
    ExpectRefusedLoad(read);
    EXPECT_EQ(read.GetStatusText(), L"Загрузка не производилась");
    EXPECT_TRUE(log.Has(L"Размер разархивированного блока [" + std::to_wstring(bytes.size()) +
                        L"] не совпадает с ожидаемым [" + std::to_wstring(bytes.size() + 64) + L"]"));
}

TEST(BlockStatus, SharedTextsKeepTheirFixedPositions)
{
    EXPECT_EQ(GetBlockStatusText(VBlockStatus::Ok), L"");
    EXPECT_EQ(GetBlockStatusText(VBlockStatus::FillFailed), L"Ошибка при заполнении блока");
    EXPECT_EQ(GetBlockStatusText(VBlockStatus::SpeedGaps), L"Пропуски в скоростях по приказу");
    EXPECT_EQ(GetBlockStatusText(VBlockStatus::FieldTypeMismatch), L"Выбранное поле имеет другой тип данных");
}

TEST_F(DataBlock, RideFileHoldingTwoBlocksOfATypeIsReadFromTheNewestWholeOneAndMendedByItsNextSave)
{
    // What a save killed between writing a replacement and giving up the block it replaces leaves: two blocks
    // of one type, the newer last, whole or itself cut.
    struct Case
    {
        const char* name;
        std::size_t cutFromEnd;
        bool damageNewer;
        std::string expected;
    };
    const std::string older = Pattern(64);
    const std::string newer = Pattern(96).replace(0, 5, "newer");
    const std::vector<Case> cases{
        {"the newer one whole", 0, false, newer},
        {"the newer one with a payload byte changed", 0, true, older},
        {"the newer one cut inside its payload", 30, false, older},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string coords = Pattern(80);
        const auto block = [](std::uint32_t type, const std::string& payload)
        {
            return oracle::BlockHeader(type, static_cast<std::uint32_t>(payload.size()), 0xE0, 0, 0, 0,
                                       ComputeBlockCrc32(payload.data(), payload.size())) +
                   payload;
        };
        std::string bytes = oracle::FileHeader() + block(AbsCoordType, coords) + block(10, older) + block(10, newer);
        le::Store<std::uint32_t>(reinterpret_cast<std::uint8_t*>(bytes.data()) + VDataFileLayout::RideHeaderOffset +
                                     VRideHeaderLayout::StationCode,
                                 2000);
        if (c.damageNewer)
            bytes[bytes.size() - 10] ^= 0x5A;
        bytes.resize(bytes.size() - c.cutFromEnd);
        oracle::WriteFile(Path(), bytes);

        VLogCapture log;
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::Read);
            EXPECT_EQ(ride.FindBlock(10, 1), -1);
            VDataBlock read;
            ASSERT_TRUE(read.LoadByType(ride, 10, VPayloadUse::Copy));
            EXPECT_EQ(Bytes(read), c.expected);
        }
        EXPECT_FALSE(log.Texts(LogLevelWarn).empty());

        // The next save leaves the one block that was read, and nothing of the other.
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
            VDataBlock other;
            MakeBlock(other, 12, Pattern(24), VBlockCompression::Plain);
            ASSERT_TRUE(other.Write(ride));
        }
        const std::string saved = oracle::ReadFile(Path());
        const std::vector<oracle::Block> blocks = oracle::Blocks(saved);
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[0].payload, coords);
        EXPECT_EQ(blocks[1].dataType, 10u);
        EXPECT_EQ(blocks[1].payload, c.expected);
        EXPECT_EQ(blocks[2].dataType, 12u);
        EXPECT_EQ(blocks[2].offset + 128 + 24, saved.size());
        for (const oracle::Block& written : blocks)
            EXPECT_EQ(written.marker, std::string("DATABLK", 8));
    }
}

TEST_F(DataBlock, ASaveKeepsTheFilesLinksNamesAndPermissions)
{
    struct Case
    {
        const char* name;
        bool symbolic;
    };
    for (const Case& c : {Case{"a link to the file", true}, Case{"a second name of the file", false}})
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.Path() / "через ссылку.c4f");
        CreateFile();
        VDataBlock coords;
        MakeBlock(coords, AbsCoordType, Pattern(80), VBlockCompression::Plain);
        ASSERT_TRUE(coords.Write(file));
        file.Close();
        std::filesystem::permissions(Path(), std::filesystem::perms(0640));
        const std::filesystem::path other = folder.Path() / "через ссылку.c4f";
        if (c.symbolic)
            std::filesystem::create_symlink(Path(), other);
        else
            std::filesystem::create_hard_link(Path(), other);

        file.Open(platform::ToWide(other), VFileOpenMode::ReadWrite);
        VDataBlock replacement;
        MakeBlock(replacement, AbsCoordType, Pattern(96), VBlockCompression::Plain);
        ASSERT_TRUE(replacement.Write(file));
        file.Close();

        EXPECT_EQ(std::filesystem::is_symlink(other), c.symbolic);
        EXPECT_TRUE(std::filesystem::equivalent(Path(), other));
        EXPECT_EQ(std::filesystem::status(Path()).permissions(), std::filesystem::perms(0640));
        file.Open(platform::ToWide(other), VFileOpenMode::Read);
        VDataBlock read;
        ASSERT_TRUE(read.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
        EXPECT_EQ(Bytes(read), Pattern(96));
        EXPECT_EQ(file.GetBlockCount(), 1u);
        file.Close();
        std::filesystem::remove(other);
    }
}

// A ride folder shared by several users: a save by one of them leaves another user's file that user's, with the
// right to write it, though the copy that compacts it cannot be given back to its owner.
TEST_F(DataBlock, ASaveByAnotherUserLeavesTheFileItsOwners)
{
    if (LacksRoot())
        GTEST_SKIP() << "only root can make a file of one user and run a save as another";
    constexpr uid_t Owner = 65533;
    constexpr uid_t Saver = 65534;
    char shape[] = "/tmp/общие поездки.XXXXXX";
    ASSERT_NE(mkdtemp(shape), nullptr);
    const std::filesystem::path shared = shape;
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    const std::filesystem::path ride = shared / "поездка.c4f";
    file.Open(platform::ToWide(ride), VFileOpenMode::Create);
    VDataBlock coords;
    MakeBlock(coords, AbsCoordType, Pattern(80), VBlockCompression::Plain);
    ASSERT_TRUE(coords.Write(file));
    file.Close();
    ASSERT_EQ(::chown(ride.c_str(), Owner, Owner), 0);
    std::filesystem::permissions(ride, std::filesystem::perms(0664));

    const pid_t child = fork();
    if (child == 0)
    {
        // The other user, not in the owner's group: the file is written through its mode for others.
        std::filesystem::permissions(ride, std::filesystem::perms(0666));
        if (setgid(Saver) != 0 || setuid(Saver) != 0)
            _exit(2);
        VBaseDataFile saved;
        saved.Open(platform::ToWide(ride), VFileOpenMode::ReadWrite);
        VDataBlock replacement;
        MakeBlock(replacement, AbsCoordType, Pattern(96), VBlockCompression::Plain);
        const bool written = replacement.Write(saved);
        saved.Close();
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat facts
    {
    };
    ASSERT_EQ(::stat(ride.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_uid, Owner);
    EXPECT_EQ(facts.st_gid, Owner);
    file.Open(platform::ToWide(ride), VFileOpenMode::Read);
    VDataBlock read;
    ASSERT_TRUE(read.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
    EXPECT_EQ(Bytes(read), Pattern(96));
    file.Close();
    std::filesystem::remove_all(shared);
}

TEST_F(DataBlock, ASaveOfSeveralBlocksCountsOnlyOnceCommittedAndLeavesAFileOlderReadersRead)
{
    // A station ride of three blocks, as a file written before saves of several blocks.
    CreateFile();
    std::uint8_t header[VDataFileLayout::RideHeaderSize] = {};
    le::Store<std::uint32_t>(header + VRideHeaderLayout::StationCode, 2000);
    file.StoreUserHeader(header);
    for (std::int32_t type : {AbsCoordType, 10, 12})
    {
        VDataBlock block;
        MakeBlock(block, type, Pattern(80), VBlockCompression::Plain);
        ASSERT_TRUE(block.Write(file));
    }
    file.Close();
    const std::string stored = oracle::ReadFile(Path());

    // A save of two blocks and the ride header, in the production order; without its commit the process ends
    // there, as a kill ends it.
    const auto save = [this](bool commit)
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
        ride.BeginSave();
        std::vector<std::uint8_t> changed(ride.GetUserHeader(), ride.GetUserHeader() + VDataFileLayout::RideHeaderSize);
        std::memcpy(changed.data() + VRideHeaderLayout::CarNumber, "saved", 5);
        ride.StoreUserHeader(changed.data());
        for (std::int32_t type : {10, 12})
        {
            VDataBlock block;
            MakeBlock(block, type, Pattern(160).replace(0, 3, "new"), VBlockCompression::Zstd);
            ASSERT_TRUE(block.Write(ride));
        }
        if (!commit)
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        ride.CommitSave();
    };
    // Live blocks as a reader that knows no save generation finds them: their markers.
    const auto liveBlocks = [](const std::string& bytes)
    {
        std::vector<oracle::Block> live;
        for (const oracle::Block& block : oracle::Blocks(bytes))
            if (block.marker == std::string("DATABLK", 8))
                live.push_back(block);
        return live;
    };

    {
        SCOPED_TRACE("a save whose process ends before its commit");
        const pid_t child = fork();
        if (child == 0)
        {
            save(false);
            _exit(1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GT(oracle::ReadFile(Path()).size(), stored.size());
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::Read);
            EXPECT_EQ(ride.GetBlockCount(), 3u);
            EXPECT_EQ(std::memcmp(ride.GetUserHeader(), stored.data() + VDataFileLayout::RideHeaderOffset,
                                  VDataFileLayout::RideHeaderSize),
                      0);
            for (std::int32_t type : {10, 12})
            {
                VDataBlock read;
                ASSERT_TRUE(read.LoadByType(ride, type, VPayloadUse::Copy));
                EXPECT_EQ(Bytes(read), Pattern(80));
            }
        }
        // The next save cuts off what the cut one left, and says so.
        VLogCapture log;
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
            VDataBlock other;
            MakeBlock(other, 13, Pattern(24), VBlockCompression::Plain);
            ASSERT_TRUE(other.Write(ride));
        }
        EXPECT_FALSE(log.Texts(LogLevelWarn).empty());
        const std::string mended = oracle::ReadFile(Path());
        EXPECT_EQ(mended.size(), stored.size() + 128 + 24);
        // The file as it was, but for the commit record that its first save gave it.
        std::string expected = stored;
        expected.replace(32, 8, mended, 32, 8);
        EXPECT_EQ(mended.compare(0, stored.size(), expected), 0);
    }
    {
        SCOPED_TRACE("a save to its end");
        save(true);
        const std::string saved = oracle::ReadFile(Path());
        const std::vector<oracle::Block> live = liveBlocks(saved);
        ASSERT_EQ(live.size(), 4u);
        EXPECT_EQ(live[0].dataType, static_cast<std::uint32_t>(AbsCoordType));
        EXPECT_EQ(live[1].dataType, 13u);
        EXPECT_EQ(live[2].dataType, 10u);
        EXPECT_EQ(live[3].dataType, 12u);
        EXPECT_EQ(saved.compare(VDataFileLayout::RideHeaderOffset + VRideHeaderLayout::CarNumber, 5, "saved"), 0);
        EXPECT_NE(oracle::U32(saved, 32), 0u) << "the committed generation";
    }
    {
        SCOPED_TRACE("a save cut once committed, before its ride header was stored in place");
        // What it leaves: the header block of the committed generation, the stored header the earlier one.
        const std::string saved = oracle::ReadFile(Path());
        std::string header = saved.substr(VDataFileLayout::RideHeaderOffset, VDataFileLayout::RideHeaderSize);
        header.replace(VRideHeaderLayout::CarNumber, 5, "moved");
        std::string block = oracle::BlockHeader(0xC4F5EADE, VDataFileLayout::RideHeaderSize, 0, 0, 0, 0,
                                                ComputeBlockCrc32(header.data(), header.size()));
        oracle::PutU32(block, 24, oracle::U32(saved, 32));
        oracle::WriteFile(Path(), saved + block + header);
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::Read);
            EXPECT_EQ(ride.GetBlockCount(), 4u);
            EXPECT_EQ(std::memcmp(ride.GetUserHeader() + VRideHeaderLayout::CarNumber, "moved", 5), 0);
        }
        // The next save stores that header in place, says so, and gives its block up.
        VLogCapture log;
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
            VDataBlock other;
            MakeBlock(other, 13, Pattern(32), VBlockCompression::Plain);
            ASSERT_TRUE(other.Write(ride));
        }
        EXPECT_FALSE(log.Texts(LogLevelWarn).empty());
        const std::string mended = oracle::ReadFile(Path());
        EXPECT_EQ(mended.compare(VDataFileLayout::RideHeaderOffset + VRideHeaderLayout::CarNumber, 5, "moved"), 0);
        for (const oracle::Block& live : liveBlocks(mended))
            EXPECT_NE(live.dataType, 0xC4F5EADEu);
        EXPECT_EQ(liveBlocks(mended).size(), 4u);
    }
}

TEST_F(DataBlock, BlocksOfAFileThatNoSaveCommittedCountWhateverAnotherWriterLeftInTheirBytes24To27)
{
    const auto expectBlocks = [this](const std::vector<std::int32_t>& types, std::size_t changedLength)
    {
        Reopen(VFileOpenMode::Read);
        ASSERT_EQ(file.GetBlockCount(), types.size());
        for (std::int32_t type : types)
        {
            VDataBlock read;
            ASSERT_TRUE(read.LoadByType(file, type, VPayloadUse::Copy)) << type;
            EXPECT_EQ(Bytes(read), Pattern(type == 12 ? 24 : type == 10 ? changedLength : 80));
        }
        file.Close();
    };
    const auto write = [](VBaseDataFile& ride, std::int32_t type, std::size_t length)
    {
        VDataBlock block;
        MakeBlock(block, type, Pattern(length), VBlockCompression::Plain);
        return block.Write(ride);
    };
    for (const std::uint32_t foreign : {0xFFFFFFFFu, 0x01020304u})
    {
        SCOPED_TRACE(foreign);
        CreateFile();
        for (std::int32_t type : {AbsCoordType, 10})
            ASSERT_TRUE(write(file, type, 80));
        file.Close();
        // Another writer's bytes where this container keeps the save generation of a block and the commit record of
        // the file.
        std::string bytes = oracle::ReadFile(Path());
        for (const oracle::Block& block : oracle::Blocks(bytes))
            oracle::PutU32(bytes, block.offset + 24, foreign);
        oracle::PutU32(bytes, 32, 0xDEADBEEF);
        oracle::PutU32(bytes, 36, 0x12345678);
        oracle::WriteFile(Path(), bytes);
        expectBlocks({AbsCoordType, 10}, 80);

        // Saves keep them.
        Reopen();
        ASSERT_TRUE(write(file, 12, 24));
        expectBlocks({AbsCoordType, 10, 12}, 80);
        Reopen();
        ASSERT_TRUE(write(file, 10, 120));
        expectBlocks({AbsCoordType, 10, 12}, 120);
    }
    // A save killed before its commit leaves the file as the save before left it.
    const pid_t child = fork();
    if (child == 0)
    {
        VBaseDataFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
        ride.BeginSave();
        _exit(write(ride, 10, 160) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    expectBlocks({AbsCoordType, 10, 12}, 120);
}

TEST_F(DataBlock, ASaveCutByAFullDiskAtAnyByteLeavesEachBlockOldOrNewAndTheNextSaveWritesItWhole)
{
    // A station ride of three blocks, as a file written before saves of several blocks.
    const auto makeRide = [this](std::size_t length10)
    {
        CreateFile();
        std::uint8_t header[VDataFileLayout::RideHeaderSize] = {};
        le::Store<std::uint32_t>(header + VRideHeaderLayout::StationCode, 2000);
        file.StoreUserHeader(header);
        for (std::int32_t type : {AbsCoordType, 10, 12})
        {
            VDataBlock block;
            MakeBlock(block, type, Pattern(type == 10 ? length10 : 80), VBlockCompression::Plain);
            EXPECT_TRUE(block.Write(file));
        }
        file.Close();
        return oracle::ReadFile(Path());
    };
    const std::string made = makeRide(80);
    const std::vector<oracle::Block> blocks = oracle::Blocks(made);
    const auto blockBytes = [&](std::size_t i)
    { return made.substr(blocks.at(i).offset, 128 + blocks.at(i).storedLength); };
    oracle::WriteFile(Path(), made);
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
        std::vector<std::uint8_t> bytes(ride.GetUserHeader(), ride.GetUserHeader() + VDataFileLayout::RideHeaderSize);
        std::memcpy(bytes.data() + VRideHeaderLayout::CarNumber, "first", 5);
        ride.StoreUserHeader(bytes.data());
    }
    const std::string savedOnce = oracle::ReadFile(Path());
    std::string freed = blockBytes(2);
    freed.replace(VBlockHeader::MarkerOffset, 8, reinterpret_cast<const char*>(VBlockHeader::FreeMarker()), 8);
    const std::vector<std::pair<std::string, std::string>> histories = {
        {"made before saves of several blocks", made},
        {"saved once and compacted", savedOnce},
        {"holding an older block of a type", makeRide(40) + blockBytes(1)},
        {"holding a free block", made + freed},
    };
    const std::string changed = Pattern(160).replace(0, 3, "new");

    // The production save of two blocks, and of the ride header when asked; a block that cannot be written leaves
    // the save going on, and the save reports what it could not write. 1 when a block or the commit failed.
    const auto save = [&](bool withHeader)
    {
        bool whole = true;
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
        ride.BeginSave();
        std::vector<std::uint8_t> bytes(ride.GetUserHeader(), ride.GetUserHeader() + VDataFileLayout::RideHeaderSize);
        if (withHeader)
            std::memcpy(bytes.data() + VRideHeaderLayout::CarNumber, "saved", 5);
        ride.StoreUserHeader(bytes.data());
        for (std::int32_t type : {10, 12})
        {
            VDataBlock block;
            MakeBlock(block, type, changed, VBlockCompression::Plain);
            whole = block.Write(ride) && whole;
        }
        try
        {
            ride.CommitSave();
        }
        catch (const VException&)
        {
            whole = false;
        }
        return whole ? 0 : 1;
    };
    // The file as a reader finds it: whether the ride header and each block are as after the save.
    const auto read = [this, &changed]()
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        EXPECT_EQ(ride.GetBlockCount(), 3u);
        std::vector<bool> asAfter{std::memcmp(ride.GetUserHeader() + VRideHeaderLayout::CarNumber, "saved", 5) == 0};
        for (std::int32_t type : {AbsCoordType, 10, 12})
        {
            VDataBlock block;
            EXPECT_TRUE(block.LoadByType(ride, type, VPayloadUse::Copy)) << type;
            const std::string bytes = Bytes(block);
            EXPECT_TRUE(bytes == Pattern(80) || (type != AbsCoordType && bytes == changed)) << type;
            if (type != AbsCoordType)
                asAfter.push_back(bytes == changed);
        }
        return asAfter;
    };
    const std::vector<bool> before(3, false), after(3, true);
    std::set<std::vector<bool>> partly;
    for (const auto& [history, stored] : histories)
    {
        SCOPED_TRACE(history);
        const std::size_t saved = stored.size() + 2 * (128 + changed.size()) + 128 + VDataFileLayout::RideHeaderSize;
        for (const bool withHeader : {true, false})
            for (const bool killed : {true, false})
                for (std::size_t limit = stored.size();
                     limit < saved - (withHeader ? 0 : 128 + VDataFileLayout::RideHeaderSize); limit += 64)
                {
                    SCOPED_TRACE(std::string(withHeader ? "with the ride header, " : "") +
                                 (killed ? "killed" : "failed") + " at byte " + std::to_string(limit));
                    oracle::WriteFile(Path(), stored);
                    const pid_t child = fork();
                    if (child == 0)
                    {
                        const rlimit noCore{0, 0};
                        setrlimit(RLIMIT_CORE, &noCore);
                        std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
                        const rlimit cut{limit, limit};
                        setrlimit(RLIMIT_FSIZE, &cut);
                        _exit(save(withHeader));
                    }
                    int status = 0;
                    ASSERT_EQ(waitpid(child, &status, 0), child);
                    // A reader leaves what the cut save left as it is.
                    const std::string cut = oracle::ReadFile(Path());
                    const std::vector<bool> state = read();
                    EXPECT_EQ(oracle::ReadFile(Path()), cut);
                    if (killed)
                    {
                        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
                        EXPECT_EQ(state, before);
                    }
                    else
                    {
                        // The blocks written before the disk filled count once committed, those that could not be
                        // written stay as they were; the header block, written last, does not fit either, and with
                        // it nothing counts.
                        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
                        if (withHeader)
                            EXPECT_EQ(state, before);
                        else
                            partly.insert(state);
                    }
                    // Room again: the next save writes it all and leaves nothing of the cut one.
                    ASSERT_EQ(save(true), 0);
                    EXPECT_EQ(read(), after);
                    EXPECT_LT(oracle::ReadFile(Path()).size(), saved);
                }
    }
    EXPECT_EQ(partly, (std::set<std::vector<bool>>{before, {false, true, false}}));
}

namespace
{
// A ride file of one zstd block of type 7 with the given frame as its payload, the given uncompressed length and
// checksum in its header.
void WriteZstdBlock(const std::filesystem::path& path, const std::string& frame, std::size_t length, std::uint32_t crc)
{
    std::string header = oracle::BlockHeader(7, static_cast<std::uint32_t>(frame.size()), 0xE0 | 0x800, 0, 0, 0, crc);
    oracle::PutU32(header, 84, static_cast<std::uint32_t>(length));
    header[92] = 1;
    oracle::WriteFile(path, oracle::FileHeader() + header + frame);
}

std::string Compressed(const std::string& bytes)
{
    std::string frame(ZSTD_compressBound(bytes.size()), '\0');
    frame.resize(ZSTD_compress(frame.data(), frame.size(), bytes.data(), bytes.size(), 3));
    return frame;
}

// Bytes of which some runs repeat and some are noise, so that their frame holds raw, RLE and compressed blocks.
std::string MixedBytes(std::size_t length)
{
    std::string bytes = Pattern(length);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < length; ++i)
    {
        state = state * 1103515245u + 12345u;
        if ((i / 70000) % 3 == 1)
            bytes[i] = static_cast<char>(state >> 24);
        else if ((i / 70000) % 3 == 2)
            bytes[i] = 'x';
    }
    return bytes;
}

// A frame decompressed in one call: its bytes, or the log line of a read that zstd refuses it.
struct VOneCall
{
    std::string bytes;
    std::wstring error;
};

VOneCall DecompressInOneCall(const std::string& frame, std::size_t length)
{
    VOneCall result{std::string(length, '\0'), L""};
    const std::size_t size = ZSTD_decompress(result.bytes.data(), length, frame.data(), frame.size());
    if (ZSTD_isError(size))
        result.error = L"Ошибка распаковки: " + StringToWString(ZSTD_getErrorName(size));
    return result;
}
} // namespace

// A large payload is summed on a thread beside its decompression; what any payload reads as, or what refuses it
// with which line, is what decompressing it in one call and summing it after gives: the sizes about the least
// that is summed beside, frames cut short, damaged in the middle or followed by more, and checksums that fail
// in the first piece, at the edge between two pieces, in the middle and in the last byte.
TEST_F(DataBlock, APayloadSummedBesideItsDecompressionReadsAsTheOneCallReadsIt)
{
    constexpr std::size_t MiB = std::size_t{1} << 20;
    // The bytes handed to the summing thread at a time.
    constexpr std::size_t Piece = MiB;
    struct Case
    {
        std::string name;
        std::size_t length;
        std::function<void(std::string& frame)> damageFrame;
        std::size_t flippedByte; // of the bytes whose checksum the header holds; npos for none
    };
    const auto none = [](std::string&) {};
    const std::size_t npos = std::string::npos;
    const std::vector<Case> cases{
        {"one byte short of summed beside", MiB - 1, none, npos},
        {"the least summed beside", MiB, none, npos},
        {"many pieces and a short last one", 3 * MiB + 12345, none, npos},
        {"checksum fails in the first byte", 3 * MiB + 12345, none, 0},
        {"checksum fails at the end of a piece", 3 * MiB + 12345, none, Piece - 1},
        {"checksum fails at the start of a piece", 3 * MiB + 12345, none, Piece},
        {"checksum fails in the middle", 3 * MiB + 12345, none, 3 * MiB / 2},
        {"checksum fails in the last piece", 3 * MiB + 12345, none, 3 * MiB + 300},
        {"checksum fails in the last byte", 3 * MiB + 12345, none, 3 * MiB + 12344},
        {"checksum fails below summed beside", MiB - 1, none, MiB / 2},
        {"frame cut in the middle", 3 * MiB, [](std::string& frame) { frame.resize(frame.size() / 2); }, npos},
        {"frame cut by one byte", 3 * MiB, [](std::string& frame) { frame.pop_back(); }, npos},
        {"frame damaged in the middle", 3 * MiB,
         [](std::string& frame)
         {
             for (std::size_t i = frame.size() / 2; i < frame.size() / 2 + 64; ++i)
                 frame[i] = static_cast<char>(0xFF);
         },
         npos},
        {"an empty frame after the frame", 2 * MiB, [](std::string& frame) { frame += Compressed(""); }, npos},
        {"bytes after the frame", 2 * MiB, [](std::string& frame) { frame += "abc"; }, npos},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bytes = MixedBytes(c.length);
        std::string frame = Compressed(bytes);
        c.damageFrame(frame);
        std::string summed = bytes;
        if (c.flippedByte != npos)
            summed[c.flippedByte] ^= 0x10;
        const std::uint32_t crc = ComputeBlockCrc32(summed.data(), summed.size());
        file.Close();
        WriteZstdBlock(Path(), frame, c.length, crc);
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);

        const VOneCall oneCall = DecompressInOneCall(frame, c.length);
        const bool summedMatches = ComputeBlockCrc32(oneCall.bytes.data(), oneCall.bytes.size()) == crc;
        const bool accepted = oneCall.error.empty() && summedMatches;
        // A line of its own before each read: the log writes a line repeated many times in a row only as a count.
        VLogStream(LogLevelInfo) << StringToWString(c.name);
        VLogCapture log;
        VDataBlock read;
        ASSERT_EQ(read.LoadByType(file, 7, VPayloadUse::Copy), accepted);
        if (accepted)
        {
            EXPECT_EQ(Bytes(read), oneCall.bytes);
            EXPECT_EQ(oneCall.bytes, bytes);
            continue;
        }
        EXPECT_FALSE(read.IsLoaded());
        EXPECT_EQ(read.GetData(), nullptr);
        EXPECT_EQ(log.Texts(), std::vector<std::wstring>{oneCall.error.empty()
                                                             ? L"Контрольная сумма блока не совпадает с записанной в "
                                                               L"заголовке [7]"
                                                             : oneCall.error});
    }
}

namespace
{
// A frame of the bytes made with the given level, window and frame checksum, as other writers of zstd make them.
std::string CompressedWith(const std::string& bytes, int level, int windowLog, bool frameChecksum)
{
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_windowLog, windowLog);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, frameChecksum ? 1 : 0);
    std::string frame(ZSTD_compressBound(bytes.size()), '\0');
    const std::size_t size = ZSTD_compress2(context.get(), frame.data(), frame.size(), bytes.data(), bytes.size());
    frame.resize(ZSTD_isError(size) ? 0 : size);
    return frame;
}

// Bytes of one kind, from the generator: each kind gives zstd blocks of another shape.
std::string RandomBytes(const std::string& kind, std::size_t length, std::mt19937& random)
{
    std::string bytes(length, '\0');
    std::uniform_int_distribution<int> byte(0, 255);
    if (kind == "noise") // raw blocks
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte(random)); });
    else if (kind == "sixteen symbols") // whole blocks of Huffman-coded literals, more than zstd keeps aside
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>('a' + byte(random) % 16); });
    else if (kind == "runs of one byte and noise") // RLE blocks between raw ones
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = (i / 200000) % 2 == 0 ? 'r' : static_cast<char>(byte(random));
    else if (kind == "copies from far back") // matches that read the bytes already summed, with literals between
    {
        std::uniform_int_distribution<std::size_t> run(1, 300);
        for (std::size_t i = 0; i < length;)
        {
            const std::size_t n = std::min(run(random), length - i);
            if (i > 1000 && byte(random) < 160)
            {
                const std::size_t from = std::uniform_int_distribution<std::size_t>(0, i - 1)(random);
                for (std::size_t k = 0; k < n; ++k)
                    bytes[i + k] = bytes[from + k];
            }
            else
                for (std::size_t k = 0; k < n; ++k)
                    bytes[i + k] = static_cast<char>('A' + byte(random) % 40);
            i += n;
        }
    }
    else // "floats": a channel that changes slowly
        for (std::size_t i = 0; i + 4 <= length; i += 4)
        {
            const float value =
                std::sin(static_cast<float>(i) * 1e-5f) * 40.0f + 0.01f * static_cast<float>(byte(random));
            std::memcpy(&bytes[i], &value, sizeof value);
        }
    return bytes;
}

// The frame with its content size changed by delta: the size field of the frame header, wherever it lies.
std::string WithContentSizeMovedBy(std::string frame, long long delta)
{
    const auto descriptor = static_cast<std::uint8_t>(frame[4]);
    const bool singleSegment = (descriptor >> 5) & 1;
    const std::size_t at = 5 + (singleSegment ? 0 : 1) + std::array<std::size_t, 4>{0, 1, 2, 4}[descriptor & 3];
    const std::size_t bytes = std::array<std::size_t, 4>{singleSegment ? 1u : 0u, 2, 4, 8}[descriptor >> 6];
    std::uint64_t size = 0;
    std::memcpy(&size, &frame[at], bytes);
    size += static_cast<std::uint64_t>(delta);
    std::memcpy(&frame[at], &size, bytes);
    return frame;
}
} // namespace

// Payloads of every kind of zstd block (raw, RLE, literals larger than zstd's own literal buffer, which then lie in
// the output beyond the decoded bytes, matches from far back, tiny blocks of a small window, frame checksums) read
// as the one-call decompression reads them, each several times, and a checksum that fails at any byte refuses
// them; a frame whose content size lies is refused with the lines of the read that sums after it.
TEST_F(DataBlock, RandomPayloadsOfEveryBlockKindReadAsTheOneCallReadsThem)
{
    constexpr std::size_t MiB = std::size_t{1} << 20;
    struct Settings
    {
        int level;
        int windowLog; // 0 for the level's own
        bool frameChecksum;
    };
    const std::vector<Settings> settings{{1, 0, false}, {3, 10, false}, {9, 0, true}, {-5, 0, false}, {3, 17, true}};
    const std::vector<std::string> kinds{"noise", "sixteen symbols", "runs of one byte and noise",
                                         "copies from far back", "floats"};
    const std::wstring checksumLine = L"Контрольная сумма блока не совпадает с записанной в заголовке [7]";
    std::mt19937 random(20261231);
    std::uniform_int_distribution<std::size_t> size(MiB - 1, 3 * MiB);
    struct VRead
    {
        bool loaded;
        std::string bytes;
        std::vector<std::wstring> lines;
    };
    // Each read logs a line of its own first, so the log never folds two reads' checksum lines into a count.
    const auto readStored = [&](const std::string& frame, std::size_t length, std::uint32_t crc)
    {
        file.Close();
        WriteZstdBlock(Path(), frame, length, crc);
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        VLogStream(LogLevelInfo) << L"Чтение с суммой " + std::to_wstring(crc);
        VLogCapture log;
        VDataBlock read;
        const bool loaded = read.LoadByType(file, 7, VPayloadUse::Copy);
        return VRead{loaded, loaded ? Bytes(read) : std::string{}, log.Texts()};
    };
    for (const std::string& kind : kinds)
        for (const Settings& s : settings)
        {
            const std::size_t length = s.level == 1 ? MiB + 1 : size(random);
            SCOPED_TRACE(kind + ", level " + std::to_string(s.level) + ", window " + std::to_string(s.windowLog) +
                         ", " + std::to_string(length) + " bytes");
            const std::string bytes = RandomBytes(kind, length, random);
            const std::string frame = CompressedWith(bytes, s.level, s.windowLog, s.frameChecksum);
            ASSERT_FALSE(frame.empty());
            const VOneCall oneCall = DecompressInOneCall(frame, length);
            ASSERT_EQ(oneCall.error, L"");
            ASSERT_EQ(oneCall.bytes, bytes);
            std::string flipped = bytes;
            flipped[std::uniform_int_distribution<std::size_t>(0, length - 1)(random)] ^= 0x01;
            const std::uint32_t right = ComputeBlockCrc32(bytes.data(), length);
            // A stored checksum of zero is not tested: the payload is read in one call.
            const std::uint32_t wrong = ComputeBlockCrc32(flipped.data(), length);
            for (const std::uint32_t crc : {right, right, right, std::uint32_t{0}, wrong})
            {
                const VRead read = readStored(frame, length, crc);
                ASSERT_EQ(read.loaded, crc != wrong);
                if (crc != wrong)
                    EXPECT_EQ(read.bytes, bytes);
                else
                    EXPECT_EQ(read.lines, std::vector<std::wstring>{checksumLine});
            }
            for (const long long delta : {-1LL, 1LL})
            {
                SCOPED_TRACE(delta);
                const std::string lying = WithContentSizeMovedBy(frame, delta);
                const std::size_t claimed = length + static_cast<std::size_t>(delta);
                std::vector<std::wstring> lines;
                // Without a checksum the payload is judged in one call, with its sum after it, as before.
                for (const std::uint32_t crc : {std::uint32_t{0}, right})
                {
                    const VRead read = readStored(lying, claimed, crc);
                    EXPECT_FALSE(read.loaded);
                    if (crc == 0)
                        lines = read.lines;
                    else
                        EXPECT_EQ(read.lines, lines);
                }
                EXPECT_FALSE(lines.empty());
            }
        }
}

// A process that may start no more threads (its user's limit reached) reads a large payload in one call and sums it
// after, as a small one: the same bytes accepted, and a failing checksum refused.
TEST_F(DataBlock, APayloadReadWhereNoThreadCanBeHadIsReadInOneCall)
{
    constexpr std::size_t Length = (std::size_t{3} << 20) + 7;
    std::mt19937 random(7);
    const std::string bytes = RandomBytes("copies from far back", Length, random);
    const std::string frame = Compressed(bytes);
    const std::uint32_t right = ComputeBlockCrc32(bytes.data(), Length);
    for (const std::uint32_t crc : {right, right ^ 1u})
    {
        SCOPED_TRACE(crc == right);
        file.Close();
        WriteZstdBlock(Path(), frame, Length, crc);
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        const pid_t child = fork();
        if (child == 0)
        {
            // The user's count of processes and threads, held below the one it has. Root's count is not held:
            // as root the child becomes another user first.
            constexpr uid_t Nobody = 65534;
            const rlimit none{0, 0};
            if (setrlimit(RLIMIT_NPROC, &none) != 0 || (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)))
                _exit(2);
            try
            {
                std::thread([] {}).join();
                _exit(3);
            }
            catch (const std::system_error&)
            {
            }
            VDataBlock read;
            const bool loaded = read.LoadByType(file, 7, VPayloadUse::Copy);
            _exit(loaded == (crc == right) && (!loaded || Bytes(read) == bytes) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
