/*
 * Packs a list of block offsets into a tagged little-endian payload and unpacks it again, refusing
 * a payload whose tag or length does not fit.
 */
#include "c4flib/VDeletionRecord.h"

#include <cstring>

#include "c4flib/LittleEndian.h"

namespace
{
constexpr char Tag[4] = {'D', 'E', 'L', 'S'};
constexpr std::uint64_t PrefixSize = 8;
} // namespace

std::vector<std::uint8_t> EncodeDeletionRecord(const std::vector<std::uint64_t>& offsets)
{
    std::vector<std::uint8_t> payload(PrefixSize + 8 * offsets.size());
    std::memcpy(payload.data(), Tag, sizeof Tag);
    le::Store<std::uint32_t>(payload.data() + 4, static_cast<std::uint32_t>(offsets.size()));
    for (std::size_t i = 0; i < offsets.size(); ++i)
        le::Store<std::uint64_t>(payload.data() + PrefixSize + 8 * i, offsets[i]);
    return payload;
}

std::optional<std::vector<std::uint64_t>> DecodeDeletionRecord(const std::uint8_t* payload, std::uint64_t length)
{
    if (length < PrefixSize || std::memcmp(payload, Tag, sizeof Tag) != 0)
        return std::nullopt;
    const std::uint64_t count = le::U32(payload + 4);
    // The length must match exactly: two offsets need 8 + 16 = 24 bytes. The count is 64 bits wide
    // here, so the product cannot overflow, and nothing is allocated before this test.
    if (length != PrefixSize + 8 * count)
        return std::nullopt;
    std::vector<std::uint64_t> offsets(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = le::U64(payload + PrefixSize + 8 * i);
    return offsets;
}
