#pragma once

// A ride data file: the block container with the rules of a ride. Its header names a direction (a main-track ride)
// or a station (a station-track ride), never both. No block is asked for: a ride that lost one, its coordinate or
// its a-priori data too (a copy cut short, a disk that filled), opens with the others, and the codes of the lost one
// are refused with their message. It never holds two blocks of one data type.

#include "c4flib/VBaseDataFile.h"

// The ride header: 1020 bytes from file offset 68, offsets within it. The container reads only the four
// identity fields; the ride data set fills and reads the rest. Texts are zero-terminated, at most one byte
// shorter than their field, written as UTF-8 (older files: CP1251).
namespace VRideHeaderLayout
{
constexpr std::size_t FrameCount = 0;          // u32
constexpr std::size_t StartTime = 4;           // VDateTime, 16 bytes
constexpr std::size_t RoadNumber = 20;         // u32; 0 when given as text
constexpr std::size_t DirectionCode = 24;      // u32; 0 when given as text or for a station ride
constexpr std::size_t WayText = 28;            // 4 bytes
constexpr std::size_t TravelDirection = 32;    // i8: 1 increasing kilometres, -1 decreasing
constexpr std::size_t CarNumber = 33;          // 16 bytes
constexpr std::size_t DataSource = 57;         // 256 bytes
constexpr std::size_t StretchName = 317;       // 256 bytes; the park name of a station ride
constexpr std::size_t DirectionName = 573;     // 256 bytes; the station name of a station ride
constexpr std::size_t CreationTime = 829;      // VDateTime
constexpr std::size_t UpdateTime = 845;        // VDateTime
constexpr std::size_t Extent = 861;            // u32 20, i32 km, f32 m, i32 km, f32 m
constexpr std::size_t StationCode = 881;       // u32; 0 for a main-track ride
constexpr std::size_t WayName = 885;           // 32 bytes
constexpr std::size_t LatitudeF32 = 917;       // f32 rad, older files
constexpr std::size_t LongitudeF32 = 921;      // f32 rad, older files
constexpr std::size_t Latitude = 925;          // f64 rad
constexpr std::size_t Longitude = 933;         // f64 rad
constexpr std::size_t DirectionCodeText = 941; // 16 bytes
constexpr std::size_t StationCodeText = 957;   // 16 bytes
constexpr std::size_t RoadNumberText = 973;    // 16 bytes
constexpr std::size_t TrackKindValid = 989;    // u8: 1 when the byte at 990 is valid
constexpr std::size_t TrackKind = 990;         // u8: 0 direction, 1 station, 2 park
constexpr std::size_t RideKind = 991;          // u8: 0 working ... 4 debug
constexpr std::size_t MachineId = 992;         // u64, older files
constexpr std::size_t FragmentId = 1000;       // u32, older files
} // namespace VRideHeaderLayout

class VMainFile : public VBaseDataFile
{
public:
    bool IsValidFileType() override;
    // False, with nothing written, when the file already holds a block of the header's data type.
    bool AppendBlock(const VBlockHeader& header, const std::uint8_t* payload) override;
    bool InsertBlock(const VBlockHeader& header, const std::uint8_t* payload, std::size_t index) override;

protected:
    bool HoldsOneBlockPerType() const override { return true; }
};
