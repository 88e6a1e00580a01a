#pragma once

// The committed fixtures of tests/data and how they are made: a small station ride file, a small
// measurement file, and damaged copies named after their defect. c4f_make_fixtures writes them; the
// tests rebuild the good ones and compare them with the committed bytes.

#include <cstdint>
#include <filesystem>
#include <string>

namespace fixture
{
constexpr std::uint64_t InmFrames = 40;
constexpr std::uint64_t RideFrames = 40;
constexpr std::uint32_t StationCode = 2000;

// Frame i of the small measurement file (512 bytes).
std::string InmFrameBytes(std::uint64_t i);
std::string SmallInm();
// The small station ride, written through the library with fixed block times.
void WriteSmallRide(const std::filesystem::path& path);

// Byte 100 of the ABS_COORD payload flipped.
std::string CrcMismatch(const std::string& ride);
// The first 1000 bytes only.
std::string TruncatedHeader(const std::string& ride);
// The ABS_COORD block retyped, so that the ride lacks it.
std::string NoAbsCoord(const std::string& ride);
// Cut 10 bytes into the payload of the last block.
std::string CutLastBlock(const std::string& ride);

// Writes every fixture into the folder.
void WriteAll(const std::filesystem::path& folder);
} // namespace fixture
