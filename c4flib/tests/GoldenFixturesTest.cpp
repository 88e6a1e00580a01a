/*
 * Holds the library to the bytes committed in the data folder: a ride or measurement file built
 * again from the fixtures must match them, and reading them must give known values. The intact
 * ride is checked as raw bytes through the oracle and again through VMainFile and VDataBlock.
 * OpenError and Outcome turn a refusal into text, so that kinds of damage can be compared case by
 * case. Patched copies go to a temporary folder, which leaves the committed files as they are.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VInmReader.h"
#include "c4flib/VMainFile.h"
#include "c4flib/tests/C4fFixtures.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
const std::filesystem::path Data = C4F_TEST_DATA;

// The writer's version text is the build's; the committed bytes hold the one they were made with.
std::string WithoutProgramVersions(std::string ride)
{
    // The 17 bytes from 93 on lie inside the 128-byte block header, so payloads are still compared
    // in full. Zeroing in place keeps the offsets found by the scan valid.
    for (const oracle::Block& block : oracle::Blocks(ride))
        std::memset(ride.data() + block.offset + 93, 0, 17);
    return ride;
}

std::wstring OpenError(VBaseDataFile& file, const std::filesystem::path& path)
{
    // An empty result means that the file is open in the caller's object, ready for loading
    // blocks. Exceptions of other types pass through and fail the test.
    try
    {
        file.Open(platform::ToWide(path), VFileOpenMode::Read);
    }
    catch (const VException& error)
    {
        return error.what();
    }
    return L"";
}
} // namespace

TEST(GoldenFixtures, TheLibraryWritesTheCommittedRideFile)
{
    TempFolder folder;
    fixture::WriteSmallRide(folder.Path() / "ride.s4f");
    EXPECT_EQ(WithoutProgramVersions(oracle::ReadFile(folder.Path() / "ride.s4f")),
              WithoutProgramVersions(oracle::ReadFile(Data / "small_ride.s4f")));
}

TEST(GoldenFixtures, CommittedRideFileReadsAsAStationRide)
{
    const std::string bytes = oracle::ReadFile(Data / "small_ride.s4f");
    EXPECT_EQ(bytes.substr(0, 4), std::string("C4F\0", 4));
    const std::vector<oracle::Block> blocks = oracle::Blocks(bytes);
    ASSERT_EQ(blocks.size(), 3u);
    // The last header and payload end exactly where the file ends, so nothing follows the listed
    // blocks.
    EXPECT_EQ(blocks.back().offset + 128 + blocks.back().storedLength, bytes.size());

    VMainFile ride;
    ride.Open(platform::ToWide(Data / "small_ride.s4f"), VFileOpenMode::Read);
    EXPECT_EQ(le::U32(ride.GetUserHeader() + VRideHeaderLayout::StationCode), fixture::StationCode);
    VDataBlock coords;
    ASSERT_TRUE(coords.LoadByType(ride, 11, VPayloadUse::InPlace));
    ASSERT_EQ(coords.GetRecordCount(), fixture::RideFrames);
    // The last of the 40 records: a double at byte 312, with the value 1009.75.
    EXPECT_EQ(le::F64(coords.GetData() + 8 * 39), 1000.0 + 0.25 * 39);
    VDataBlock corrupt;
    ASSERT_TRUE(corrupt.LoadByType(ride, 13, VPayloadUse::Copy));
    EXPECT_TRUE(corrupt.IsCompressed());
    // Record 13 starts at byte 52 and has just bit 1 set. The block is stored compressed, so this
    // also shows that the loaded copy is unpacked.
    EXPECT_EQ(le::U32(corrupt.GetData() + 4 * 13), 1u << 1);
    EXPECT_EQ(corrupt.GetCreationTime().FormatIso(VTimeKind::Seconds), L"2025-06-01 10:00:00");
}

TEST(GoldenFixtures, DamagedRideFilesGiveTheirErrors)
{
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Data / "small_ride_crc_mismatch.s4f"), VFileOpenMode::Read);
        VLogCapture log;
        VDataBlock coords;
        EXPECT_FALSE(coords.LoadByType(ride, 11, VPayloadUse::Copy));
        EXPECT_TRUE(log.Has(L"Контрольная сумма блока не совпадает с записанной в заголовке [11]"));
    }
    {
        VMainFile ride;
        EXPECT_EQ(OpenError(ride, Data / "small_ride_truncated_header.s4f"), L"Не удалось прочитать заголовок файла");
    }
    {
        VMainFile ride;
        // A ride that lost its coordinate opens; the coordinate is missing.
        EXPECT_EQ(OpenError(ride, Data / "small_ride_no_abs_coord.s4f"), L"");
        VDataBlock coords;
        EXPECT_FALSE(coords.LoadByType(ride, 11, VPayloadUse::Copy));
        EXPECT_EQ(coords.GetStatusText(), L"Отсутствует блок данных в файле");
    }
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Data / "small_ride_cut_last_block.s4f"), VFileOpenMode::Read);
        // The cut block still counts, as its header is whole. Asking for it throws, yet the
        // coordinate block loads as usual.
        EXPECT_EQ(ride.GetBlockCount(), 3u);
        EXPECT_THROW(ride.GetBlock(2), VException);
        VDataBlock coords;
        EXPECT_TRUE(coords.LoadByType(ride, 11, VPayloadUse::Copy));
    }
}

namespace
{
// What a reader makes of a ride file: the open error, or for each block its read status.
std::wstring Outcome(const std::filesystem::path& path)
{
    VMainFile ride;
    const std::wstring error = OpenError(ride, path);
    if (!error.empty())
        return error;
    // Each type adds its text and a semicolon, so the position tells which block failed: ";;;"
    // means no complaint, and a text after two semicolons belongs to type 239. A block that throws
    // does not keep the next types from being tried.
    std::wstring outcome;
    for (std::int32_t type : {11, 13, 239})
    {
        VDataBlock block;
        try
        {
            block.LoadByType(ride, type, VPayloadUse::Copy);
            outcome += block.GetStatusText() + L";";
        }
        catch (const VException& mapError)
        {
            outcome += std::wstring(mapError.what()) + L";";
        }
    }
    return outcome;
}
} // namespace

TEST(BadRideFiles, EachGivesItsErrorAndStaysAsItWas)
{
    const std::string good = oracle::ReadFile(Data / "small_ride.s4f");
    const std::vector<oracle::Block> blocks = oracle::Blocks(good);
    ASSERT_EQ(blocks.size(), 3u);
    const auto withU32 = [&](std::size_t at, std::uint32_t value)
    {
        std::string bytes = good;
        oracle::PutU32(bytes, at, value);
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        std::wstring outcome;
    };
    // The stored length is at byte 4 of a block header and the data type at byte 8. A cut 60 bytes
    // into the last header therefore leaves a known type whose load fails, while a cut after 6
    // bytes makes the block count as absent.
    const std::vector<Case> cases = {
        {"good", good, L";;;"},
        {"empty", "", L"Не удалось прочитать заголовок файла"},
        {"truncated inside the file header", good.substr(0, 1087), L"Не удалось прочитать заголовок файла"},
        // The magic is not checked; the blocks decide.
        {"wrong magic", "XYZ" + good.substr(3), L";;;"},
        {"last block claims bytes beyond the end", withU32(blocks[2].offset + 4, 100000),
         L";;Не удалось загрузить блок данных;"},
        {"zero-length payload", withU32(blocks[1].offset + 4, 0), L";Некорректный блок данных;;"},
        {"cut inside the last payload", good.substr(0, good.size() - 10), L";;Не удалось загрузить блок данных;"},
        {"cut inside the last header", good.substr(0, blocks[2].offset + 60), L";;Не удалось загрузить блок данных;"},
        {"cut inside the first header", good.substr(0, blocks[0].offset + 20),
         L"Не удалось загрузить блок данных;Отсутствует блок данных в файле;Отсутствует блок данных в файле;"},
        // Too little of the header is left to name its data type.
        {"cut before the last header's data type", good.substr(0, blocks[2].offset + 6),
         L";;Отсутствует блок данных в файле;"},
        {"no ABS_COORD", withU32(blocks[0].offset + 8, 99), L"Отсутствует блок данных в файле;;;"},
        {"a header naming a direction too",
         withU32(VDataFileLayout::RideHeaderOffset + VRideHeaderLayout::DirectionCode, 11001), L"Неверный тип файла"},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = folder.Write("ride.s4f", c.bytes);
        EXPECT_EQ(Outcome(path), c.outcome);
        EXPECT_EQ(oracle::ReadFile(path), c.bytes);
    }
}

TEST(BadRideFiles, AFlippedByteAnywhereIsReadWithoutHarm)
{
    const std::string good = oracle::ReadFile(Data / "small_ride.s4f");
    TempFolder folder;
    for (std::size_t at = 0; at < good.size(); ++at)
    {
        std::string bytes = good;
        // XOR with a nonzero value changes the byte whatever it held, and each pass starts from
        // the good bytes, so exactly one byte differs.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        const auto path = folder.Write("ride.s4f", bytes);
        // The text depends on the byte hit and is dropped. The pass fails on a crash, on an
        // exception that Outcome does not catch, or on a changed file.
        Outcome(path);
        ASSERT_EQ(oracle::ReadFile(path), bytes) << at;
    }
}

TEST(GoldenFixtures, CommittedMeasurementFileIsTheGeneratedOne)
{
    EXPECT_EQ(oracle::ReadFile(Data / "small_ride.inm"), fixture::SmallInm());
    VInmReader reader;
    ASSERT_TRUE(reader.Load(platform::ToWide(Data / "small_ride_trailing_bytes.inm")));
    EXPECT_EQ(reader.GetFrameCount(), fixture::InmFrames);
    // The bounds are not simply the ends of the file: frames 0 to 2, 38 and 39 fall outside them.
    EXPECT_EQ(reader.GetFirst().index, 3);
    EXPECT_EQ(reader.GetLast().index, 37);
}
