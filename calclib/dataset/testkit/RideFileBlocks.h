#pragma once

// The stored payload of every block of a ride file, for tests that compare a file before and after a change, the
// hostile series block of a ride file, and a block damaged by one byte.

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

// How a damaged block is changed, by one byte of it.
enum class VDamage
{
    Checksum, // a stored checksum that the payload no longer matches
    Unpacked, // a zstd block whose header declares far more unpacked bytes than its frame yields
    Flipped,  // bytes in the middle of the stored payload flipped
};

// Damages the block of the code's data type in place; a ride without that block fails the calling test.
void DamageBlock(const std::filesystem::path& path, std::int32_t code, VDamage damage);
// Stores the block of the data type again, at the end of the file, which it ends; the offset it has there once the
// file is closed.
std::uint64_t MoveBlockLast(const std::filesystem::path& path, std::int32_t dataType);
} // namespace testkit
