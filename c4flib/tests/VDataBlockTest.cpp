// The data block read and written on its own: compression, reading in place or as a copy, checksums and damaged
// frames, a block replaced by a newer one of its type, record layouts, tagged fields and many blocks in one file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <zstd.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/tests/DataBlockFixture.h"
#include "c4flib/tests/RideFileOracle.h"

// Fills a block in memory, writes it to the fixture's shared file, and then checks the result in
// two independent ways. Either an oracle parses the raw bytes of the closed file, or the file is
// opened again and a second block loads the data by its type number. Damage tests change or
// hand-build the file bytes between the write and the load, and then look at the status text and
// the captured log. The tagged field tests need no file: writers and readers pass one position
// through a block's buffer, so fields must be read in the order they were written and the position
// set back to 0 in between.
TEST_F(DataBlock, StartsEmptyAndRefusesAZeroLength)
{
    VDataBlock block;
    EXPECT_FALSE(block.IsLoaded());
    EXPECT_EQ(block.GetDataType(), -1);
    EXPECT_EQ(block.GetElementType(), -1);
    EXPECT_EQ(block.GetStatusText(), L"Загрузка не производилась");
    // The third argument is the length in bytes, and 0 is refused even though the 4-byte record
    // size is valid. The refused call changes the status text but leaves the block without a
    // buffer.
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
    // The sum is 0x8EB. Bit 0x800 goes with compression and is missing from plain blocks; 0x1, 0x2
    // and 0x8 are missing from the user-defined block further down, which has no record count,
    // record size or element type.
    EXPECT_EQ(stored.flags, 0xE0u | 0x800u | 0x1u | 0x2u | 0x8u);
    EXPECT_LT(stored.storedLength, bytes.size());
    // The header keeps both sizes: the stored length is that of the compressed frame, while this
    // one is the 40,000 bytes that a reader must get back after unpacking.
    EXPECT_EQ(stored.uncompressedLength, bytes.size());
    EXPECT_EQ(stored.algorithm, 1);
    EXPECT_EQ(stored.recordCount, 5000u);
    EXPECT_EQ(stored.recordSize, 8u);
    EXPECT_EQ(stored.elementType, 1u);
    EXPECT_EQ(stored.recordVersion, 3u);
    // The checksum covers the bytes before compression, so a reader can test it only after it has
    // unpacked the frame.
    EXPECT_EQ(stored.crc, ComputeBlockCrc32(bytes.data(), bytes.size()));
    EXPECT_EQ(stored.programVersion, GetProgramVersionNarrow());

    Reopen(VFileOpenMode::Read);
    VDataBlock read;
    ASSERT_TRUE(read.LoadByType(file, AbsCoordType, VPayloadUse::InPlace));
    EXPECT_EQ(Bytes(read), bytes);
    EXPECT_TRUE(read.IsCompressed());
    // Reading in place was asked for, but a compressed payload has to be unpacked somewhere, so
    // the block ends up with a buffer of its own. Code that depends on who owns the data must ask
    // OwnsData and not go by the requested use.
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
    // The pointers are equal: the block looks straight into the payload held by the file and has
    // no storage of its own. Such a block depends on the file staying open.
    EXPECT_EQ(inPlace.GetData(), file.GetEntry(0)->payload);
    EXPECT_EQ(Bytes(inPlace), bytes);
    EXPECT_EQ(inPlace.GetCreationTime().FormatIso(VTimeKind::Milliseconds), L"2024-05-06 07:08:09.010");

    VDataBlock copy;
    ASSERT_TRUE(copy.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
    EXPECT_TRUE(copy.OwnsData());
    // Closing the file before the comparison proves that the copy does not lean on the file's
    // memory. The block read in place is not touched after this point.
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
    // All three cases start from a block whose data still lies inside the source file. Writing to
    // that same file is the hard one, because the write replaces the very bytes it is reading
    // from.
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
        // A second block behind the first means that replacing the first one leaves a gap in front
        // of data that must survive, so the file's contents have to shift while the block is being
        // written.
        MakeBlock(other, 10, Pattern(40), VBlockCompression::Plain);
        ASSERT_TRUE(other.Write(file));
        Reopen();

        VDataBlock block;
        ASSERT_TRUE(block.LoadByType(file, AbsCoordType, VPayloadUse::InPlace));
        // Without this check the test could pass for the wrong reason: a block that already owned
        // its bytes would not be affected by changes to the file.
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
        // The other file receives just this block. The source file still has two, since the block
        // took the place of its older self and was not added as a third.
        EXPECT_EQ(target.GetBlockCount(), c.otherFile ? 1u : 2u);
        copy.Close();
        file.Close();
    }
}

// The two failures have different texts, so a caller can tell a file that is not open from an open
// file without the wanted type. The same block object is used twice, which shows that the second
// failure overwrites the first one's text.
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
    // The payload starts after the 1088-byte file header and the 128-byte block header, so the
    // changed byte is number 17 of the payload, at file offset 1233. Flipping one bit guarantees a
    // different value whatever the pattern holds there. The macro stops the test if the helper
    // itself fails, since a fatal failure inside a helper returns only from that helper.
    ASSERT_NO_FATAL_FAILURE(
        WriteDamaged(Pattern(64), VBlockCompression::Plain, [](std::string& ride) { ride[1088 + 128 + 17] ^= 0x01; }));
    VLogCapture log;
    VDataBlock read;
    ExpectRefusedLoad(read);
    // A failed checksum leaves the text of a block that was never loaded. The reason appears only
    // in the log, with the data type in brackets.
    EXPECT_EQ(read.GetStatusText(), L"Загрузка не производилась");
    EXPECT_TRUE(log.Has(L"Контрольная сумма блока не совпадает с записанной в заголовке [11]"));
}

TEST_F(DataBlock, ZeroChecksumIsNotTested)
{
    const std::string payload = "any bytes at all";
    // The file is put together by hand because Write stores a computed checksum. The last argument
    // of the block header is the checksum, and 0 there means that none was recorded, so the
    // payload is accepted as it is.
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
    // The stored element type is 0, which is also the number of Float. The flags are a bare 0xE0
    // here, so the number is not taken at its word and the block counts as user-defined.
    EXPECT_EQ(read.GetElementType(), VElementType::UserDefined);
}

TEST_F(DataBlock, DamagedCompressedPayloadFailsTheRead)
{
    ASSERT_NO_FATAL_FAILURE(WriteDamaged(Pattern(8 * 3000), VBlockCompression::Zstd,
                                         [](std::string& ride)
                                         {
                                             const std::size_t payload = 1088 + 128;
                                             // The first 20 bytes of the frame are left alone, so
                                             // it still begins like a valid one and the damage is
                                             // met further in.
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
    // This frame is undamaged and is read on the same thread as the refused one, so a failure here
    // would point to state left over in the shared context.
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
    // The length has to be given because the text contains zero bytes. Without it the string would
    // end after the first byte and the frame would be 14 bytes long, not the 16 that the block
    // header states.
    frame += size + std::string("\x01\x00\x00", 3);
    // Record count and record size are 0, so the records give no size to hold the frame's claim
    // against. The checksum is 0 as well and is not tested, which leaves the frame's own claim as
    // the ground for refusal.
    oracle::WriteFile(Path(), oracle::FileHeader() + oracle::BlockHeader(7, 16, 0xE0 | 0x800, 0, 0, 0, 0) + frame);

    file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
    VDataBlock read;
    EXPECT_FALSE(read.LoadByType(file, 7, VPayloadUse::Copy));
    EXPECT_EQ(read.GetStatusText(), L"Ошибка распаковки ZSTD");
    // No buffer is left behind after the refusal, so a caller cannot mistake it for loaded data.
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
    // The types were written in the order 11, 10, 11. The old block 11 is gone, block 10 has moved
    // to the front and the new block 11 stands last, so code must not rely on a block keeping its
    // index after a write.
    EXPECT_EQ(blocks[0].dataType, 10u);
    EXPECT_EQ(blocks[1].dataType, 11u);
    // Only the replacement can give 160 here: the first block was plain, and plain blocks store 0
    // in this field.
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
    // Keeps 70 of the 128 header bytes of the second block and none of its payload. The second
    // header starts at 1088 + 128 + 80 = 1296, so the file now ends at 1366.
    oracle::WriteFile(Path(), whole.substr(0, whole.size() - 400 - 128 + 70));

    file.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
    // The cut block is still listed, so the write that follows has to deal with an entry whose
    // header is incomplete.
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
    // The new block ends exactly where the file ends. If the 70 leftover bytes had stayed in front
    // of it or behind it, the walk over the blocks or this sum would not come out.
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
    // The type is still present once after the save. The load below then shows that the remaining
    // block is the new one with 96 bytes and not the old one with 80.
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
    // Only the headers and the small payload are really written. Growing the file supplies the
    // rest as zeros, which a file system with sparse files need not store on disk.
    std::filesystem::resize_file(Path(), bytes.size() + hugeLength);

    file.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
    ASSERT_EQ(file.GetBlockCount(), 2u);
    VDataBlock replacement;
    MakeBlock(replacement, AbsCoordType, Pattern(8 * 1024 * 1024), VBlockCompression::Plain);
    EXPECT_FALSE(replacement.Write(file));
    EXPECT_EQ(replacement.GetStatusText(), L"Не удалось записать блок в файл");

    // The failed write must not cost the old data: both blocks are still listed, and the old one
    // loads with its checksum intact.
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
    // Four-byte records are unusual for this data type but not forbidden. The write succeeds and
    // the mismatch is only reported in the log, where type 0 is Float.
    EXPECT_TRUE(block.Write(file));
    EXPECT_TRUE(log.Has(L"Попытка записать абсолютную координату с записью типа 0 (sizeof=4)"));
    EXPECT_EQ(file.GetBlockCount(), 1u);
}

TEST_F(DataBlock, UserDefinedRecordsLeaveTheElementTypeOut)
{
    CreateFile();
    VDataBlock block;
    // The arguments give a length of 12 bytes but no record count and no record size. The block is
    // described by its multi-record count instead, which is set separately before the write.
    ASSERT_TRUE(
        block.Create(20, VElementType::UserDefined, 12, 0, 0, 1, VBlockLayout::MultiRecord, VBlockCompression::Plain));
    block.SetMultiRecordCount(4);
    std::uint64_t position = 0;
    ASSERT_TRUE(block.WriteBytes("twelve bytes", 12, position));
    ASSERT_TRUE(block.Write(file));
    file.Close();
    const oracle::Block stored = oracle::Blocks(oracle::ReadFile(Path())).at(0);
    // Bit 0x400 goes with the multi-record layout. The bits 0x1, 0x2 and 0x8 are absent, so the 0
    // stored as element type below is an empty field and does not mean Float.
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
    // The block is made exactly as long as its four fields, with 20 bytes for the date and time
    // and 44 for the speeds. One byte more in any field would make a later write fail.
    const std::uint64_t length = GetSerializedStringSize(text) + 20 + 44 + GetTaggedBytesSize(raw);
    ASSERT_TRUE(
        block.Create(1, VElementType::UserDefined, length, 1, 0, 1, VBlockLayout::Records, VBlockCompression::Plain));
    std::uint64_t position = 0;
    ASSERT_TRUE(WriteTaggedString(text, block, position));
    // Tag and length word take 4 bytes each, then comes the UTF-8 text. Here that is 11 Cyrillic
    // letters of 2 bytes, a space, a 3-byte sign and a digit, 27 bytes in all, so the position is
    // 35.
    EXPECT_EQ(position, 8 + WStringToUtf8(text).size());
    ASSERT_TRUE(WriteTaggedDateTime(when, block, position));
    ASSERT_TRUE(WriteTaggedSpeeds(speeds, block, position));
    ASSERT_TRUE(WriteTaggedBytes(raw, block, position));
    EXPECT_EQ(position, length);
    // The block is full, and the writer refuses the field because the buffer does not grow to make
    // room.
    EXPECT_FALSE(WriteTaggedBytes(raw, block, position));
    EXPECT_EQ(le::U32(block.GetData()), VFieldTag::Utf8Text);

    position = 0;
    std::wstring readText;
    VDateTime readWhen;
    VSpeeds readSpeeds;
    // The vector starts with other contents to show that the reader replaces them and does not
    // append to them.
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
    // The length word of a UTF-16 field counts units and not bytes. The six units here take 12
    // bytes, and with the 8 bytes of tag and length the block is 20 bytes long.
    ASSERT_TRUE(block.Create(1, VElementType::UserDefined, 8 + 2 * units.size(), 1, 0, 1, VBlockLayout::Records,
                             VBlockCompression::Plain));
    std::uint64_t position = 0;
    std::uint8_t head[8];
    le::Store(head, VFieldTag::Utf16Text);
    le::Store(head + 4, static_cast<std::uint32_t>(units.size()));
    ASSERT_TRUE(block.WriteBytes(head, 8, position));
    // The string writer stores UTF-8, so this field is built by hand. Each unit is stored low byte
    // first, whatever the byte order of the machine.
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
    // The reader has consumed the 4-byte tag and nothing more. A caller that wants to try another
    // kind of field must set the position back itself, as is done below.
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
    // Only 4 bytes follow the length word, so the claimed 1000 would run far past the end of the
    // 12-byte block. The reader must trust the block's length over the field's.
    le::Store(field + 4, std::uint32_t{1000});
    std::memcpy(field + 8, "abcd", 4);
    std::uint64_t position = 0;
    ASSERT_TRUE(block.WriteBytes(field, 12, position));

    position = 0;
    std::wstring text;
    EXPECT_FALSE(ReadTaggedString(text, block, position));
    position = 10;
    std::uint8_t out[4];
    // Reading 4 bytes from position 10 would end at 14, past the length of 12. The read is refused
    // whole and the position stays put, while 2 bytes end exactly at 12 and are allowed.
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
    // Indexed by element type number, so the order must follow the numbering: 0 is Float with 4
    // bytes and 1 is Double with 8.
    const std::uint64_t sizes[] = {4, 8, 4, 4, 4, 4, 1, 1, 2, 2};
    std::vector<Case> cases;
    for (std::int32_t i = 0; i < 20; ++i)
    {
        const std::int32_t element = i % 10;
        const std::uint64_t size = sizes[element];
        // The record count grows with the index, so no two of these blocks hold the same number of
        // records. The last one has 1000 + 37 * 19 = 1703 records of 2 bytes, which makes 3406
        // bytes.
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
    // The last payload is 3 bytes long and the file ends right after it, so blocks are not padded
    // to an even or aligned length.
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
        // A plain block leaves this field at 0, and its length must be taken from the stored
        // length.
        EXPECT_EQ(stored.uncompressedLength, zstd ? c.bytes.size() : 0u);
        EXPECT_EQ(stored.algorithm, zstd ? 1 : 0);
        if (zstd)
            EXPECT_LT(stored.storedLength, c.bytes.size());
        else
            EXPECT_EQ(stored.payload, c.bytes);
    }

    // The checks above compute the checksum with the library's own function and would follow any
    // change in it. This fixed value for the three bytes "abc" would not, so it guards the format
    // of files already written.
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
    // Too little data leaves the text of a block that was never loaded, whereas a frame that
    // yields too much reports an unpacking error. The log holds the two sizes.
    EXPECT_EQ(read.GetStatusText(), L"Загрузка не производилась");
    EXPECT_TRUE(log.Has(L"Размер разархивированного блока [" + std::to_wstring(bytes.size()) +
                        L"] не совпадает с ожидаемым [" + std::to_wstring(bytes.size() + 64) + L"]"));
}

TEST(BlockStatus, SharedTextsKeepTheirFixedPositions)
{
    // Success has an empty text, which is why the other tests compare the status with an empty
    // string after a good read or write.
    EXPECT_EQ(GetBlockStatusText(VBlockStatus::Ok), L"");
    EXPECT_EQ(GetBlockStatusText(VBlockStatus::FillFailed), L"Ошибка при заполнении блока");
    EXPECT_EQ(GetBlockStatusText(VBlockStatus::SpeedGaps), L"Пропуски в скоростях по приказу");
    EXPECT_EQ(GetBlockStatusText(VBlockStatus::FieldTypeMismatch), L"Выбранное поле имеет другой тип данных");
}
