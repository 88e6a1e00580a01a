#pragma once

// The stored payload of every block of a ride file, for tests that compare a file before and after a change, and
// the hostile series block of a ride file.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testkit
{
// The payload bytes of every block, by data type; a block that cannot be read fails the calling test.
std::map<std::uint32_t, std::vector<std::uint8_t>> ReadBlockPayloads(const std::filesystem::path& path);
// Replaces the block of the data type with a float series of so many zero records under an honest header,
// compressed as zstd frames of repeated bytes: a few bytes a megabyte, written without holding the records.
void ReplaceWithZeroSeries(const std::filesystem::path& path, std::uint32_t dataType, std::uint32_t records);
// The bytes of a ride file whose header names a station beside its direction, or a direction beside its station: a
// file of no ride kind, which no ride reader opens.
std::string OfNoRideKind(std::string bytes);
} // namespace testkit
