/*
 * Checks the block container VBaseDataFile and the ride file VMainFile on real files in a
 * temporary folder. Files come either from the container itself, through MakeFile, or from raw
 * oracle bytes when a test needs damage the container would not write. Opening scans the file into
 * a list of entries, GetEntry looks at that list, and GetBlock maps a block and throws when the
 * file cannot supply it. What reaches the disk is compared with the oracle after the container is
 * closed or destroyed, since a creation takes its final name only then. Damage found by the scan
 * is expected in the program log, not as a failed open.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "baselib/folders/tests/SaveCutAtByte.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
// The expected log texts below spell these codes out as 10 and 11, so a change here has to be
// carried into them.
constexpr std::uint32_t AprinfoType = 10;
constexpr std::uint32_t AbsCoordType = 11;

// The length is whatever the caller says and need not match a real payload; the two-gigabyte test
// relies on that to claim a huge block while holding one byte.
VBlockHeader MakeHeader(std::uint32_t dataType, std::size_t storedLength)
{
    VBlockHeader header;
    header.SetFrame();
    header.SetDataType(dataType);
    header.SetStoredLength(static_cast<std::uint32_t>(storedLength));
    return header;
}

// The stored length is taken from the payload, so header and bytes agree. An empty payload still
// passes a non-null pointer, because std::string::data() does not return null, and a null one
// would be refused.
void Append(VBaseDataFile& file, std::uint32_t dataType, const std::string& payload)
{
    file.AppendBlock(MakeHeader(dataType, payload.size()), reinterpret_cast<const std::uint8_t*>(payload.data()));
}

// An empty result means the open succeeded. Only VException is turned into text; any other
// exception goes on to fail the test.
std::wstring OpenError(VBaseDataFile& file, const std::filesystem::path& path, VFileOpenMode mode)
{
    try
    {
        file.Open(platform::ToWide(path), mode);
    }
    catch (const VException& error)
    {
        return error.what();
    }
    return L"";
}

// The length comes from the entry's header copy and the bytes from the mapped view, so the entry
// has to be one that GetBlock returned while its file is still open.
std::string Payload(const VBlockEntry* entry)
{
    return std::string(reinterpret_cast<const char*>(entry->payload), entry->copy.GetStoredLength());
}

// GoogleTest builds a new fixture for each test, so the common name ride.c4f does not carry a file
// from one test into another.
class RideFile : public ::testing::Test
{
protected:
    std::filesystem::path Path(const char* name = "ride.c4f") const { return folder.Path() / name; }

    // A file made by the base container with the given blocks and ride header identity.
    std::filesystem::path MakeFile(const std::vector<std::pair<std::uint32_t, std::string>>& blocks,
                                   std::uint32_t directionCode = 0, std::uint32_t stationCode = 0)
    {
        // The path is the same at each call, so a second call within a test replaces the first
        // file. The container is destroyed on return, which completes the creation before the
        // caller opens the path. With both codes left at 0 the file suits the base container, but
        // VMainFile refuses it as no kind of ride.
        const auto path = Path();
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::Create);
        le::Store(file.GetUserHeader() + VRideHeaderLayout::DirectionCode, directionCode);
        le::Store(file.GetUserHeader() + VRideHeaderLayout::StationCode, stationCode);
        for (const auto& [type, payload] : blocks)
            Append(file, type, payload);
        return path;
    }

    TempFolder folder;
};
} // namespace

TEST_F(RideFile, NewFileIsExactlyTheFileHeader)
{
    {
        // The inner scope destroys the container before the bytes are read, as the file is
        // complete under its name only after that.
        VBaseDataFile file;
        file.Open(platform::ToWide(Path()), VFileOpenMode::Create);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.GetBlockCount(), 0u);
        EXPECT_EQ(file.GetFileName(), platform::ToWide(Path()));
    }
    EXPECT_EQ(oracle::ReadFile(Path()), oracle::FileHeader());
}

// A ride file created over another, cut at a byte on its way (killed there, or refused the write as by a full disk),
// leaves the other file whole; the next creation of the name takes over what the cut one left.
TEST_F(RideFile, CreatingOverAFileCutAtAnyByteLeavesTheOldFileOrTheNew)
{
    // The result separates a finished creation from a refused one. Close is called inside the try,
    // so that a failure at the last step also counts as refused.
    const auto create = [](const std::filesystem::path& path, char fill)
    {
        try
        {
            VBaseDataFile file;
            file.Open(platform::ToWide(path), VFileOpenMode::Create);
            Append(file, AbsCoordType, std::string(3000, fill));
            Append(file, AprinfoType, std::string(2000, fill));
            file.Close();
            return true;
        }
        catch (const VException&)
        {
            return false;
        }
    };
    const auto path = folder.Path() / "Поездка 1.c4f";
    // This uncut creation supplies the expected bytes for the last comparison, which works because
    // two creations from the same blocks give identical files.
    ASSERT_TRUE(create(folder.Path() / "новая.c4f", 'n'));
    const std::string created = oracle::ReadFile(folder.Path() / "новая.c4f");
    ASSERT_TRUE(create(path, 'o'));
    const std::string old = oracle::ReadFile(path);
    // The limits fall inside the file header (1), at its end (1088), 12 bytes into the first block
    // header (1100), at the end of the first block (4216) and 72 bytes into the second payload
    // (4416). The whole file takes 6344 bytes, so each of them stops the creation early.
    for (const bool killed : {true, false})
        for (const rlim_t limit : std::vector<rlim_t>{1, 1088, 1100, 1088 + 128 + 3000, 1088 + 128 + 3000 + 200})
        {
            SCOPED_TRACE(std::string(killed ? "killed" : "failed") + " at byte " + std::to_string(limit));
            // The old file is put back before each cut, so that a failure in one case does not
            // spread to the next. What a cut creation left beside it stays, and the next creation
            // has to cope with it.
            oracle::WriteFile(path, old);
            // A killed run reports the negated signal number. A refused write reaches create as a
            // VException, which makes it return false and the run report 1.
            EXPECT_EQ(SaveCutAtByte(limit, killed, [&] { return create(path, 'n'); }), killed ? -SIGXFSZ : 1);
            EXPECT_EQ(oracle::ReadFile(path), old);
        }
    // A limit of exactly the finished size is enough, so the creation needs no byte beyond it, and
    // 0 stands for success.
    ASSERT_EQ(SaveCutAtByte(created.size(), true, [&] { return create(path, 'n'); }), 0);
    EXPECT_EQ(oracle::ReadFile(path), created);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Поездка 1.c4f.part"));
}

TEST_F(RideFile, FileShorterThanItsHeaderFailsToOpen)
{
    // 1087 is one byte short of the file header. A file of exactly 1088 bytes does open, as an
    // empty container.
    for (std::size_t size : {0, 1, 1087})
    {
        SCOPED_TRACE(size);
        oracle::WriteFile(Path(), std::string(size, 'x'));
        VBaseDataFile file;
        EXPECT_EQ(OpenError(file, Path(), VFileOpenMode::Read), L"Не удалось прочитать заголовок файла");
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST_F(RideFile, MissingOrLockedFileFailsToOpen)
{
    VBaseDataFile missing;
    // Opening for reading does not create the file, and a missing file gives the same text as a
    // locked one.
    EXPECT_EQ(OpenError(missing, Path(), VFileOpenMode::Read), L"Не удалось открыть файл");

    const auto path = MakeFile({{AbsCoordType, "x"}});
    VBaseDataFile writer;
    writer.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    // The lock also holds between two containers of one process, and it lasts as long as the first
    // writer is open.
    VBaseDataFile second;
    EXPECT_EQ(OpenError(second, path, VFileOpenMode::ReadWrite), L"Не удалось открыть файл");
}

TEST_F(RideFile, AppendedBlocksLieBackToBackAsTheOracleReadsThem)
{
    // Payloads of 16, 3 and 0 bytes put the blocks at 1088, 1232 and 1363 and end the file at
    // 1491. The odd length of 3 would show any padding between blocks.
    const auto path = MakeFile({{AbsCoordType, std::string(16, '\x01')}, {AprinfoType, "apr"}, {239, ""}});
    const std::string bytes = oracle::ReadFile(path);
    // Adding blocks leaves the first 1088 bytes as they were in an empty file, so the number of
    // blocks can be learnt only by walking them.
    EXPECT_EQ(bytes.substr(0, 1088), oracle::FileHeader());
    const std::vector<oracle::Block> blocks = oracle::Blocks(bytes);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].offset, 1088u);
    EXPECT_EQ(blocks[0].dataType, AbsCoordType);
    EXPECT_EQ(blocks[0].payload, std::string(16, '\x01'));
    EXPECT_EQ(blocks[1].offset, 1088u + 128 + 16);
    EXPECT_EQ(blocks[1].payload, "apr");
    EXPECT_EQ(blocks[2].offset, 1088u + 128 + 16 + 128 + 3);
    EXPECT_EQ(blocks[2].storedLength, 0u);
    EXPECT_EQ(bytes.size(), blocks[2].offset + 128);
    for (const oracle::Block& block : blocks)
    {
        EXPECT_EQ(block.headerLength, 128u);
        // The explicit length keeps the final zero, at which the constructor would otherwise stop.
        EXPECT_EQ(block.marker, std::string("DATABLK\0", 8));
    }

    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_EQ(file.GetBlockCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(file.GetEntry(i)->offset, blocks[i].offset);
        EXPECT_EQ(file.GetEntry(i)->copy.GetDataType(), blocks[i].dataType);
    }
    // An index past the end gives null here, whereas GetBlock throws for one.
    EXPECT_EQ(file.GetEntry(3), nullptr);
    EXPECT_EQ(Payload(file.GetBlock(1)), "apr");
}

TEST_F(RideFile, MarkerBytesInsideAPayloadAreNotABlock)
{
    std::string payload(700, '\0');
    // A header has its marker at byte 120, so the copy at 120 makes the start of the payload look
    // like a header, and those at 300 and 599 suggest headers at payload bytes 180 and 479. Seven
    // bytes are enough, as the zero filling supplies the eighth.
    for (std::size_t at : {0, 1, 120, 300, 599})
        std::memcpy(payload.data() + at, "DATABLK", 7);
    const auto path = MakeFile({{AbsCoordType, payload}, {AprinfoType, "tail"}});

    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_EQ(file.GetBlockCount(), 2u);
    EXPECT_EQ(Payload(file.GetBlock(0)), payload);
    EXPECT_EQ(Payload(file.GetBlock(1)), "tail");
}

TEST_F(RideFile, ScanFindsTheNextHeaderAfterADamagedLength)
{
    // The real payload has 200 bytes. Lengths 0 and 10 point inside it, 250 points 50 bytes into
    // the next header, and 100000 points past the end of the file.
    for (std::uint32_t wrongLength : {0u, 10u, 250u, 100000u})
    {
        SCOPED_TRACE(wrongLength);
        std::string bytes = oracle::FileHeader();
        bytes += oracle::BlockHeader(AbsCoordType, wrongLength, 0xE0, 0, 0, 0, 0) + std::string(200, 'p');
        bytes += oracle::BlockHeader(AprinfoType, 3, 0xE0, 0, 0, 0, 0) + "abc";
        oracle::WriteFile(Path(), bytes);

        VLogCapture log;
        VBaseDataFile file;
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        ASSERT_EQ(file.GetBlockCount(), 2u);
        // The second header lies at 1416. The payload size the log calls actual is the distance
        // from the end of the first header at 1216 to here, which is 200.
        EXPECT_EQ(file.GetEntry(1)->offset, 1088u + 128 + 200);
        EXPECT_EQ(Payload(file.GetBlock(1)), "abc");
        EXPECT_TRUE(log.Has(L"Некорректные данные заголовка блока данных для типа данных 11"));
        // The log words the two directions differently: a stored length below the actual 200 does
        // not correspond to it, while for one above it the actual size is called smaller.
        const std::wstring relation = wrongLength < 200 ? L" не соответствует указанному в заголовке блока "
                                                        : L" меньше указанного в заголовке блока ";
        EXPECT_TRUE(log.Has(L"Фактический размер блока данных 200" + relation + std::to_wstring(wrongLength)));
    }
}

TEST_F(RideFile, ScanSkipsBytesThatAreNoBlockBeforeTheFirstHeader)
{
    // An odd count of stray bytes puts the header at 1165, so a scan that looked only at even or
    // aligned offsets would miss it.
    std::string bytes = oracle::FileHeader() + std::string(77, 'g');
    bytes += oracle::BlockHeader(AbsCoordType, 2, 0xE0, 0, 0, 0, 0) + "ok";
    oracle::WriteFile(Path(), bytes);
    VBaseDataFile file;
    file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
    ASSERT_EQ(file.GetBlockCount(), 1u);
    EXPECT_EQ(file.GetEntry(0)->offset, 1088u + 77);
}

TEST_F(RideFile, HeaderAtTheEndOfAScanWindowIsFound)
{
    // Garbage up to a header that begins within the last 128 bytes of the first 16 MiB window.
    const std::size_t headerAt = 1088 + VDataFileLayout::ScanWindowSize - 100;
    // The header begins 100 bytes before the end of the window, so its last 28 bytes, the marker
    // at 120 to 127 among them, fall into the next one. A scan that took each window by itself
    // would not see a whole header in either.
    std::string bytes = oracle::FileHeader() + std::string(headerAt - 1088, 'g');
    bytes += oracle::BlockHeader(AbsCoordType, 0, 0xE0, 0, 0, 0, 0);
    oracle::WriteFile(Path(), bytes);
    VBaseDataFile file;
    file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
    ASSERT_EQ(file.GetBlockCount(), 1u);
    EXPECT_EQ(file.GetEntry(0)->offset, headerAt);
}

TEST_F(RideFile, RecordsThatDoNotMakeTheDataLengthAreLogged)
{
    // Three records of 8 bytes make 24, not the stored 20. The mismatch is only logged, and the
    // block stays in the list.
    std::string bytes =
        oracle::FileHeader() + oracle::BlockHeader(AbsCoordType, 20, 0xE3, 3, 8, 1, 0) + std::string(20, 'r');
    oracle::WriteFile(Path(), bytes);
    VLogCapture log;
    VBaseDataFile file;
    file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
    EXPECT_EQ(file.GetBlockCount(), 1u);
    EXPECT_TRUE(log.Has(L"Размер данных 20 != размер записи 8 * число записей 3"));
}

TEST_F(RideFile, EmptyBlockAtTheVeryEndIsFound)
{
    const auto path = MakeFile({{AbsCoordType, "12345678"}, {AprinfoType, ""}});
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_EQ(file.GetBlockCount(), 2u);
    // The last header takes bytes 1224 to 1351 of a 1352-byte file, so a scan that asked for at
    // least one byte behind a header would lose this block.
    EXPECT_EQ(file.GetEntry(1)->offset + 128, file.GetFileSize());
    const VBlockEntry* last = file.GetBlock(1);
    ASSERT_NE(last->header, nullptr);
    // For an empty block the payload pointer is still set, just behind the header, which here is
    // the end of the file. It may be compared but not read.
    EXPECT_EQ(last->payload, last->header + 128);
}

TEST_F(RideFile, BlockCutShortByTheEndOfTheFileIsListedButNotLoaded)
{
    // The header promises 1000 bytes and 5 follow. The scan keeps the entry, and the refusal comes
    // when the block is asked for.
    std::string bytes = oracle::FileHeader() + oracle::BlockHeader(AbsCoordType, 1000, 0xE0, 0, 0, 0, 0) + "short";
    oracle::WriteFile(Path(), bytes);
    VBaseDataFile file;
    file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
    ASSERT_EQ(file.GetBlockCount(), 1u);
    try
    {
        file.GetBlock(0);
        FAIL() << "a block past the end of the file was mapped";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), std::wstring(L"Не удалось загрузить блок данных"));
    }
    try
    {
        // An index without an entry has an error text of its own, so the two failures can be told
        // apart.
        file.GetBlock(1);
        FAIL() << "a block that does not exist was mapped";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), std::wstring(L"Блок не найден в файле"));
    }
}

TEST_F(RideFile, BlockWhoseHeaderChangedSinceTheScanIsMappedAsItsHeaderNowSays)
{
    // Another program that ignores the lock rewrites the header of the first block after the open: the read goes by
    // the header in the file, not by the length that the scan listed.
    struct Case
    {
        const char* what;
        std::size_t at;
        std::string bytes;
    };
    std::string longer(4, '\0');
    le::Store<std::uint32_t>(reinterpret_cast<std::uint8_t*>(longer.data()), 1000);
    // Byte 4 of a header holds the stored length and byte 120 the marker. A length of 1000 would
    // end the first payload at 2216 in a file of 1355 bytes.
    const Case cases[] = {{"a length past the end of the file", 4, longer}, {"a marker overwritten", 120, "FREEBLK"}};
    for (const Case& change : cases)
    {
        SCOPED_TRACE(change.what);
        const auto path = MakeFile({{AbsCoordType, "12345678"}, {AprinfoType, "apr"}});
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::Read);
        ASSERT_EQ(file.GetBlockCount(), 2u);
        std::string bytes = oracle::ReadFile(path);
        bytes.replace(file.GetEntry(0)->offset + change.at, change.bytes.size(), change.bytes);
        {
            // The mode r+b rewrites the bytes in place. oracle::WriteFile would truncate the file
            // first, and the open container would then face an emptied file, which is the subject
            // of the next test.
            std::FILE* handle = std::fopen(path.c_str(), "r+b");
            ASSERT_NE(handle, nullptr);
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), handle), bytes.size());
            std::fclose(handle);
        }
        EXPECT_THROW(file.GetBlock(0), VException);
        // The damage stays with its own block: the second one still reads from the offset that the
        // scan listed.
        EXPECT_EQ(Payload(file.GetBlock(1)), "apr");
    }
}

TEST_F(RideFile, BlockThatAnotherProgramCutOffSinceTheOpenIsRefusedAndThoseBeforeTheCutRead)
{
    // A copy over the file (which empties it first) or another cut by a program that ignores the lock: a page of a
    // view past the end of the file as it is now would end the process when touched.
    const std::size_t page = VMappedFile().GetGranularity();
    const std::string pages(3 * page, 'p');
    struct Case
    {
        const char* what;
        // The place of the cut depends on an entry's offset, which is known only once the file is
        // open, so it is computed by a function.
        std::function<std::uint64_t(const VBaseDataFile&)> end;
        bool loads[3];
    };
    // In the second case the middle block keeps its header and two of its three payload pages, so
    // a check of the header alone would let it through. The first block ends before the cut and
    // still loads, while the last one lies wholly behind it.
    const Case cases[] = {
        {"emptied", [](const VBaseDataFile&) { return std::uint64_t{0}; }, {false, false, false}},
        {"inside a payload, pages past its header",
         [&](const VBaseDataFile& file) { return file.GetEntry(1)->offset + VBlockHeader::Size + 2 * page; },
         {true, false, false}},
    };
    for (const Case& cut : cases)
    {
        SCOPED_TRACE(cut.what);
        const auto path = MakeFile({{AbsCoordType, "12345678"}, {AprinfoType, pages}, {AprinfoType, "apr"}});
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::Read);
        ASSERT_EQ(file.GetBlockCount(), 3u);
        std::filesystem::resize_file(path, cut.end(file));
        for (std::size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            bool loaded = false;
            try
            {
                // A refusal may come as a VException or as false from Read, and both count as not
                // loaded. Touching a page that is gone would end the test program instead of
                // reaching the check.
                VDataBlock block;
                loaded = block.Read(file.GetBlock(i), VPayloadUse::Copy);
            }
            catch (const VException&)
            {
            }
            EXPECT_EQ(loaded, cut.loads[i]);
        }
    }
}

TEST_F(RideFile, BlockCutInsideItsHeaderIsListedAndLogged)
{
    std::string freeBlock = oracle::BlockHeader(12, 20, 0xE0, 0, 0, 0, 0) + std::string(20, 'f');
    // Only the marker differs from that of an ordinary block; the length of 20 still tells how far
    // the free block reaches.
    freeBlock.replace(VBlockHeader::MarkerOffset, 8, reinterpret_cast<const char*>(VBlockHeader::FreeMarker()), 8);
    for (const std::string& between : {std::string(), freeBlock})
    {
        SCOPED_TRACE(between.empty() ? "right behind a block" : "behind a free block");
        const std::string whole = oracle::FileHeader() + oracle::BlockHeader(AbsCoordType, 4, 0xE0, 0, 0, 0, 0) +
                                  "abcd" + between + oracle::BlockHeader(AprinfoType, 1000, 0xE0, 0, 0, 0, 0);
        // The last header keeps its first 50 bytes. Its length at 4 and type at 8 can still be
        // read, but the checksum at 76 and the marker at 120 are gone.
        const std::string bytes = whole.substr(0, whole.size() - 128 + 50);
        oracle::WriteFile(Path(), bytes);
        VLogCapture log;
        VBaseDataFile file;
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        EXPECT_TRUE(log.Has(L"Некорректные данные заголовка блока данных для типа данных 10"));
        EXPECT_TRUE(log.Has(L"Фактический размер заголовка блока данных 50 меньше 128"));
        // The count is 2 in both layouts, so the free block is not listed, while the cut one is.
        ASSERT_EQ(file.GetBlockCount(), 2u);
        EXPECT_EQ(file.GetEntry(1)->offset, bytes.size() - 50);
        EXPECT_EQ(file.GetEntry(1)->copy.GetStoredLength(), 1000u);
        EXPECT_EQ(file.FindBlock(AprinfoType, 0), 1);
        EXPECT_EQ(Payload(file.GetBlock(0)), "abcd");
        try
        {
            file.GetBlock(1);
            FAIL() << "a block cut inside its header was mapped";
        }
        catch (const VException& error)
        {
            EXPECT_EQ(error.what(), std::wstring(L"Не удалось загрузить блок данных"));
        }
        file.Close();
        // Opening for reading, logging the damage and closing leave the file byte for byte as it
        // was.
        EXPECT_EQ(oracle::ReadFile(Path()), bytes);
    }
}

TEST_F(RideFile, FindBlockCountsBlocksOfOneTypeInFileOrder)
{
    const auto path = MakeFile({{AprinfoType, "a"}, {AbsCoordType, "first"}, {AbsCoordType, "second"}});
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    // The second argument counts from 0 among blocks of that type, but the result is the index
    // among all blocks. With types 10, 11, 11 the first match is 1, the second is 2, and a third
    // gives -1.
    EXPECT_EQ(file.FindBlock(AbsCoordType, 0), 1);
    EXPECT_EQ(file.FindBlock(AbsCoordType, 1), 2);
    EXPECT_EQ(file.FindBlock(AbsCoordType, 2), -1);
    EXPECT_EQ(file.FindBlock(999, 0), -1);
}

TEST_F(RideFile, MainFileNeverAddsASecondBlockOfAType)
{
    // The station code 7 is needed for the open: VMainFile refuses a ride that names neither a
    // direction nor a station.
    const auto path = MakeFile({{AbsCoordType, "coords"}}, 0, 7);
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    const std::uint64_t size = file.GetFileSize();
    // Refused, and said so: nothing was written.
    EXPECT_FALSE(file.AppendBlock(MakeHeader(AbsCoordType, 3), reinterpret_cast<const std::uint8_t*>("new")));
    EXPECT_FALSE(file.InsertBlock(MakeHeader(AbsCoordType, 3), reinterpret_cast<const std::uint8_t*>("new"), 0));
    EXPECT_TRUE(file.AppendBlock(MakeHeader(AprinfoType, 3), reinterpret_cast<const std::uint8_t*>("apr")));
    EXPECT_EQ(file.GetBlockCount(), 2u);
    // The accepted block added 128 + 3 bytes, and deleting it takes the same 131 off again, so the
    // size returns to that before all the calls.
    file.DeleteBlock(1);
    EXPECT_EQ(file.GetBlockCount(), 1u);
    EXPECT_EQ(file.GetFileSize(), size);
}

TEST_F(RideFile, DeletingABlockClosesItsGapAndKeepsTheOrder)
{
    const auto path = MakeFile({{1, "one"}, {2, "two two"}, {3, "three"}, {4, "four"}});
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    const std::uint64_t size = file.GetFileSize();

    // An index equal to the block count is ignored without an exception, and nothing moves.
    file.DeleteBlock(4);
    EXPECT_EQ(file.GetBlockCount(), 4u);
    EXPECT_EQ(file.GetFileSize(), size);

    file.DeleteBlock(1);
    ASSERT_EQ(file.GetBlockCount(), 3u);
    // The deleted block is its 128-byte header and the 7 bytes of its payload, which takes the
    // file from 1619 to 1484 bytes.
    EXPECT_EQ(file.GetFileSize(), size - 128 - 7);
    EXPECT_EQ(file.GetEntry(0)->copy.GetDataType(), 1u);
    EXPECT_EQ(file.GetEntry(1)->copy.GetDataType(), 3u);
    EXPECT_EQ(file.GetEntry(2)->copy.GetDataType(), 4u);
    EXPECT_EQ(Payload(file.GetBlock(1)), "three");

    // Later blocks move down by one index after a deletion, so 2 now names the block "four", which
    // was at 3.
    file.DeleteBlock(2);
    EXPECT_EQ(file.GetFileSize(), size - 128 - 7 - 128 - 4);
    file.Close();
    const std::vector<oracle::Block> blocks = oracle::Blocks(oracle::ReadFile(path));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].payload, "three");
}

TEST_F(RideFile, InsertingInFrontOfTheFirstBlockMovesAllOthers)
{
    const auto path = MakeFile({{1, "one"}, {2, "two"}});
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    file.InsertBlock(MakeHeader(9, 4), reinterpret_cast<const std::uint8_t*>("zero"), 0);
    ASSERT_EQ(file.GetBlockCount(), 3u);
    EXPECT_EQ(file.GetEntry(0)->offset, 1088u);
    EXPECT_EQ(file.GetEntry(0)->copy.GetDataType(), 9u);
    // The former first block moves up by the whole new block, from 1088 to 1220, and the entries
    // in memory follow without a new open.
    EXPECT_EQ(file.GetEntry(1)->offset, 1088u + 128 + 4);
    EXPECT_EQ(Payload(file.GetBlock(2)), "two");
}

TEST_F(RideFile, InsertRefusesANullPayload)
{
    const auto path = MakeFile({});
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    // A stored length of 0 does not excuse a null pointer; an empty payload has to come with a
    // non-null one.
    EXPECT_THROW(file.AppendBlock(MakeHeader(1, 0), nullptr), std::runtime_error);
}

TEST_F(RideFile, BlockThatWouldPassTwoGigabytesIsRefusedBeforeAnythingMoves)
{
    const auto path = MakeFile({{AbsCoordType, "coords"}, {AprinfoType, "apr"}});
    const std::string before = oracle::ReadFile(path);
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        // The pointer is kept to show that a refused insertion leaves the mapped header where it
        // was, so that pointers a caller already holds stay valid.
        const std::uint8_t* rideHeader = file.GetUserHeader();
        const std::string small = "x";
        // In front of the first block (the whole tail would move) and at the end.
        for (std::size_t index : {std::size_t{0}, std::size_t{2}})
        {
            SCOPED_TRACE(index);
            try
            {
                // The length 0x7FFFFF00 is itself 256 bytes below 2 GiB; the 128-byte header and
                // the 1353 bytes already in the file carry the sum past it. Only one payload byte
                // exists, so the refusal has to come before the payload is read.
                file.InsertBlock(MakeHeader(5, 0x7FFFFF00), reinterpret_cast<const std::uint8_t*>(small.data()), index);
                FAIL() << "an oversized block was added";
            }
            catch (const VException& error)
            {
                EXPECT_EQ(error.what(), std::wstring(L"Не удалось добавить блок данных"));
                EXPECT_EQ(error.GetDetails(), L"Размер файла превысил бы 2 ГБ");
            }
            EXPECT_EQ(file.GetFileSize(), before.size());
            EXPECT_EQ(file.GetUserHeader(), rideHeader);
            ASSERT_EQ(file.GetBlockCount(), 2u);
            EXPECT_EQ(Payload(file.GetBlock(0)), "coords");
        }
    }
    // The comparison follows the end of the scope, so it also covers anything that closing the
    // container might write.
    EXPECT_EQ(oracle::ReadFile(path), before);
}

TEST_F(RideFile, MainFileAcceptsOnlyRidesOfOneKind)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::string>> blocks;
        std::uint32_t direction;
        std::uint32_t station;
        bool valid;
    };
    // A valid ride names either a direction or a station, not both and not neither. Which blocks
    // it holds does not decide the matter.
    const std::vector<Case> cases = {
        {"main track with both blocks", {{AbsCoordType, "c"}, {AprinfoType, "a"}}, 11001, 0, true},
        // A ride that lost a block opens with the others.
        {"main track without APRINFO", {{AbsCoordType, "c"}}, 11001, 0, true},
        {"station track", {{AbsCoordType, "c"}}, 0, 2000, true},
        {"no ABS_COORD", {{AprinfoType, "a"}}, 11001, 0, true},
        {"both direction and station", {{AbsCoordType, "c"}, {AprinfoType, "a"}}, 11001, 2000, false},
        {"neither", {{AbsCoordType, "c"}, {AprinfoType, "a"}}, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = MakeFile(c.blocks, c.direction, c.station);
        VMainFile ride;
        EXPECT_EQ(OpenError(ride, path, VFileOpenMode::Read), c.valid ? L"" : L"Неверный тип файла");
        EXPECT_EQ(ride.IsOpen(), c.valid);
        // The base container opens every one of these files, as the kind of ride is a rule of
        // VMainFile alone. In the valid cases the ride is still open here, so two readers may
        // share a file, unlike two writers.
        VBaseDataFile base;
        EXPECT_EQ(OpenError(base, path, VFileOpenMode::Read), L"");
    }
}

// A save whose ride header would name a station beside the direction is refused before its commit, with the text of
// the open: the stored header stays, and the file opens as the ride it was. A creation of no ride kind never takes the
// name of the file it would replace.
TEST_F(RideFile, ASaveOrCreationThatWouldLeaveNoRideIsRefusedBeforeItTakesEffect)
{
    const auto path = MakeFile({{AbsCoordType, "c"}, {AprinfoType, "a"}}, 11001, 0);
    const auto withStation = [](const std::uint8_t* header)
    {
        // The change is made on a copy, so the header in the open file stays as it is until
        // StoreUserHeader is asked to save. The returned vector lives to the end of the calling
        // expression, long enough for its data() to be used there.
        std::vector<std::uint8_t> bytes(header, header + VDataFileLayout::RideHeaderSize);
        le::Store<std::uint32_t>(bytes.data() + VRideHeaderLayout::StationCode, 2000);
        return bytes;
    };
    {
        VMainFile ride;
        ride.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        try
        {
            ride.StoreUserHeader(withStation(ride.GetUserHeader()).data());
            // ADD_FAILURE records the failure and lets the test go on, so the checks of the stored
            // file below still run.
            ADD_FAILURE() << "the save was committed";
        }
        catch (const VException& error)
        {
            EXPECT_EQ(error.what(), std::wstring(L"Неверный тип файла"));
        }
    }
    {
        // A new container reads the header from the file, so the check does not rest on what the
        // refusing object kept in memory.
        VMainFile ride;
        EXPECT_EQ(OpenError(ride, path, VFileOpenMode::Read), L"");
        EXPECT_EQ(le::U32(ride.GetUserHeader() + VRideHeaderLayout::StationCode), 0u);
    }
    const std::string before = oracle::ReadFile(path);
    {
        // The capture has to exist before Close, which logs the refusal.
        const VLogCapture log;
        VMainFile created;
        created.Open(platform::ToWide(path), VFileOpenMode::Create);
        std::memcpy(created.GetUserHeader(), withStation(created.GetUserHeader()).data(),
                    VDataFileLayout::RideHeaderSize);
        // The header copied in has a station and no direction, which alone would be a valid
        // station ride. Adding the direction makes it name both, and so no ride.
        le::Store<std::uint32_t>(created.GetUserHeader() + VRideHeaderLayout::DirectionCode, 11001);
        // On a creation the kind is judged at Close, since the header is still all zero when the
        // file is opened. The refusal is returned as false and logged, not thrown.
        EXPECT_FALSE(created.Close());
        EXPECT_TRUE(log.HasStart(MakeSaveErrorText(platform::ToWide(path) + L": неверный тип файла")));
    }
    EXPECT_EQ(oracle::ReadFile(path), before);
}

TEST_F(RideFile, IdentityTextsCountLikeTheirCodes)
{
    const auto path = MakeFile({{AbsCoordType, "c"}});
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        // Five bytes take in the terminating zero. Both numeric codes stay 0, so the text alone
        // has to make this a station ride, and writing through the header pointer of a file open
        // for writing is enough to store it.
        std::memcpy(file.GetUserHeader() + VRideHeaderLayout::StationCodeText, "2000", 5);
    }
    VMainFile ride;
    EXPECT_EQ(OpenError(ride, path, VFileOpenMode::Read), L"");
}

TEST(RideFileHelpers, ElementTypeNamesAndSaveErrorText)
{
    EXPECT_EQ(GetDataTypeName(0), L"float");
    EXPECT_EQ(GetDataTypeName(5), L"unsigned long");
    EXPECT_EQ(GetDataTypeName(9), L"unsigned short");
    // Code 10 and the far larger 77 share one text, so a code outside the named ones still gives a
    // name and not an error.
    EXPECT_EQ(GetDataTypeName(10), L"определяется пользователем");
    EXPECT_EQ(GetDataTypeName(77), L"определяется пользователем");
    EXPECT_EQ(MakeSaveErrorText(L"x.c4f"), L"Не удалось сохранить файл: x.c4f");
}
