#include "c4flib/BlockCrc32.h"

#include <array>

namespace
{
constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();
} // namespace

std::uint32_t ComputeBlockCrc32(const void* data, std::size_t length, std::uint32_t start)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t crc = start;
    for (std::size_t i = 0; i < length; ++i)
        crc = Table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}
