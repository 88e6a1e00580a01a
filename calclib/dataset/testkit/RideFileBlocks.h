#pragma once

// The stored payload of every block of a ride file, for tests that compare a file before and after a change.

#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

namespace testkit
{
// The payload bytes of every block, by data type; a block that cannot be read fails the calling test.
std::map<std::uint32_t, std::vector<std::uint8_t>> ReadBlockPayloads(const std::filesystem::path& path);
} // namespace testkit
