/*
 * Builds the small ride and frame files that tests read, together with damaged variants of them.
 * Values are computed from the frame index and the block times are fixed, so a test can work out
 * what a given frame must hold. WriteAll writes the intact ride first, reads it back as bytes and
 * derives each damaged ride from that copy. The damaging functions use fixed offsets and therefore
 * depend on the block order in WriteSmallRide.
 */
#include "c4flib/tests/C4fFixtures.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "baselib/platform/WidePaths.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/VMainFile.h"
#include "c4flib/tests/RideFileOracle.h"

namespace fixture
{
namespace
{
// The type of the value decides how many bytes are written, hence the explicit casts at the calls.
// A wrong type would spill into the next field or leave part of this one zero.
template <typename T> void Put(std::string& bytes, std::size_t at, T value)
{
    le::Store(bytes.data() + at, value);
}

const VDateTime BlockTime(2025, 6, 1, 10, 0, 0, 0);

// Called last for each block, once its payload is filled, because it writes the block to the file.
void Finish(VDataBlock& block, VBaseDataFile& file)
{
    block.SetCreationTime(BlockTime);
    block.SetChangeTime(BlockTime);
    block.Write(file);
}
} // namespace

// Fields not set here stay zero. Regular frames step by 0.25 from 1000, so frame 3 lies at
// 1000.75; chosen indexes carry special values instead, and tests that rely on them break when an
// index moves.
std::string InmFrameBytes(std::uint64_t i)
{
    using namespace InmFrame;
    std::string frame(InmFrame::Size, '\0');
    const double n = static_cast<double>(i);
    double coordinate = 1000.0 + 0.25 * n;
    if (i == 0)
        coordinate = 0;
    else if (i == 1)
        coordinate = -5;
    else if (i == 2)
        coordinate = std::numeric_limits<double>::quiet_NaN();
    else if (i == 38)
        coordinate = 20000000.0;
    else if (i == 39)
        coordinate = 0;
    Put(frame, AbsCoord, coordinate);
    Put(frame, Width, static_cast<float>(1520 + i % 5));
    Put(frame, Level, static_cast<float>(0.5 * n));
    Put(frame, PitLeft, static_cast<float>(-1.25));
    Put(frame, WidthBack, static_cast<float>(1519 + i % 3));
    Put(frame, WidthFront, 1521.0f);
    Put(frame, Speed, static_cast<float>(60 + i));
    Put(frame, ZazorLeft, -1.0f);
    Put(frame, WayPassed, 12.5 * n);
    Put(frame, WayStep, 0.25f);
    Put(frame, PprWidth, i == 10 ? 1400.0f : i == 11 ? 1600.0f : static_cast<float>(1510 + i % 4));
    const std::uint32_t dpp = static_cast<std::uint32_t>(5000 + 4 * i);
    Put(frame, Dpp, dpp);
    Put(frame, RaSysCoord, static_cast<std::uint32_t>(700 + i));
    Put(frame, VeltaTime, static_cast<std::uint32_t>(1700000000 + i));
    // The counter grows by 4 per frame, so these values fall between frames: frame 5 has 5020 and
    // stores 5017, while frame 4 has 5016.
    if (i >= 5 && i <= 9)
        Put(frame, WearVertDpp, static_cast<std::int32_t>(dpp - 3));
    // A larger lag than above: frame 12 has 5048 and stores 5041, between frame 10 (5040) and
    // frame 11 (5044).
    if (i >= 12 && i <= 14)
        Put(frame, PprDpp, static_cast<std::int32_t>(dpp - 7));
    if (i >= 15 && i <= 25)
    {
        Put(frame, GpsStat, std::uint16_t{3});
        Put(frame, GpsLat, 0.97 + 0.001 * n);
        Put(frame, GpsLong, 0.65);
        Put(frame, GpsAlt, 150.0 + n);
        Put(frame, GpsTime, 40000.5 + n);
    }
    if (i == 4)
    {
        Put(frame, Corrupt, std::uint16_t{0x2002});
        Put(frame, Corrupt2, std::uint16_t{0x4000});
        Put(frame, CorrPpr, std::uint16_t{0x000C});
    }
    if (i == 6)
    {
        frame[Buttons] = 0x21;
        frame[Buttons2] = 0x40;
    }
    Put(frame, FileCode, std::uint32_t{0xABCD});
    const std::uint32_t rideTime = 1700000100;
    // The time is split into two 16-bit halves: 1700000100 is 0x6553F164, giving 0xF164 low and
    // 0x6553 high.
    Put(frame, TimeLow, static_cast<std::uint16_t>(rideTime & 0xFFFF));
    Put(frame, TimeHigh, static_cast<std::uint16_t>(rideTime >> 16));
    // Frame 20 keeps version 9 in the low bits but has the top bit set too.
    Put(frame, Version, static_cast<std::uint16_t>(i == 20 ? 0x8009 : 9));
    return frame;
}

std::string SmallInm()
{
    std::string bytes;
    for (std::uint64_t i = 0; i < InmFrames; ++i)
        bytes += InmFrameBytes(i);
    return bytes;
}

void WriteSmallRide(const std::filesystem::path& path)
{
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Create);
    std::uint8_t* ride = file.GetUserHeader();
    le::Store(ride + 0, static_cast<std::uint32_t>(RideFrames));
    le::StoreDateTime(ride + 4, BlockTime);
    le::Store(ride + VRideHeaderLayout::StationCode, StationCode);
    const char station[] = "Москва-Сорт.";
    // sizeof counts the terminating zero, so the name is stored with its end mark.
    std::memcpy(ride + 573, station, sizeof station);

    VDataBlock coords;
    // This block must stay first and uncompressed: CrcMismatch and NoAbsCoord patch it at fixed
    // offsets.
    coords.Create(11, VElementType::Double, RideFrames * 8, RideFrames, 8, 1, VBlockLayout::Records,
                  VBlockCompression::Plain);
    for (std::uint64_t i = 0; i < RideFrames; ++i)
        le::Store(coords.GetWritableData() + 8 * i, 1000.0 + 0.25 * static_cast<double>(i));
    Finish(coords, file);

    VDataBlock corrupt;
    corrupt.Create(13, VElementType::UnsignedLong, RideFrames * 4, RideFrames, 4, 1, VBlockLayout::Records,
                   VBlockCompression::Zstd);
    // Frames 3, 13, 23 and so on get bit 1, the value 2; the others stay 0.
    for (std::uint64_t i = 0; i < RideFrames; ++i)
        le::Store(corrupt.GetWritableData() + 4 * i, i % 10 == 3 ? std::uint32_t{1u << 1} : std::uint32_t{0});
    Finish(corrupt, file);

    const std::wstring pairs[][2] = {{L"CHIEF", L"Петров"}, {L"VPS", L"ЦНИИ-4"}};
    // The payload size has to be known when the block is created, so the strings are measured
    // first and written in a second pass.
    std::uint64_t length = 0;
    for (const auto& pair : pairs)
        length += GetSerializedStringSize(pair[0]) + GetSerializedStringSize(pair[1]);
    VDataBlock info;
    info.Create(239, VElementType::UserDefined, length, 2, 0, 1, VBlockLayout::Records, VBlockCompression::Plain);
    std::uint64_t position = 0;
    for (const auto& pair : pairs)
    {
        WriteTaggedString(pair[0], info, position);
        WriteTaggedString(pair[1], info, position);
    }
    Finish(info, file);
}

std::string CrcMismatch(const std::string& ride)
{
    std::string bytes = ride;
    // The first block begins at 1088 and its payload 128 bytes later. Payload byte 100 belongs to
    // record 12 (bytes 96 to 103), so one flipped bit there changes a coordinate while the stored
    // checksum stays as it was.
    bytes.at(1088 + 128 + 100) ^= 0x10;
    return bytes;
}

std::string TruncatedHeader(const std::string& ride)
{
    // 1000 bytes end 88 short of the first block at 1088.
    return ride.substr(0, 1000);
}

std::string NoAbsCoord(const std::string& ride)
{
    std::string bytes = ride;
    // Overwrites the data type in the first block's header, 11, with 99; the payload is still
    // there but no longer found under its type.
    oracle::PutU32(bytes, 1088 + 8, 99);
    return bytes;
}

std::string CutLastBlock(const std::string& ride)
{
    const std::vector<oracle::Block> blocks = oracle::Blocks(ride);
    // Keeps the 128-byte header of the last block and only 10 bytes of its payload, so the header
    // promises more than the file holds.
    return ride.substr(0, blocks.back().offset + 128 + 10);
}

void WriteAll(const std::filesystem::path& folder)
{
    const std::filesystem::path ride = folder / "small_ride.s4f";
    WriteSmallRide(ride);
    const std::string bytes = oracle::ReadFile(ride);
    oracle::WriteFile(folder / "small_ride_crc_mismatch.s4f", CrcMismatch(bytes));
    oracle::WriteFile(folder / "small_ride_truncated_header.s4f", TruncatedHeader(bytes));
    oracle::WriteFile(folder / "small_ride_no_abs_coord.s4f", NoAbsCoord(bytes));
    oracle::WriteFile(folder / "small_ride_cut_last_block.s4f", CutLastBlock(bytes));
    oracle::WriteFile(folder / "small_ride.inm", SmallInm());
    // The extra 100 bytes follow the last whole frame.
    oracle::WriteFile(folder / "small_ride_trailing_bytes.inm", SmallInm() + std::string(100, '\x55'));
}
} // namespace fixture
