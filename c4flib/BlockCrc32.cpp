#include "c4flib/BlockCrc32.h"

#include <zlib.h>

std::uint32_t ComputeBlockCrc32(const void* data, std::size_t length, std::uint32_t start)
{
    // zlib's crc32 is the same register over the same table, inverted on entry and on exit; the stored
    // checksum is neither, so the inversions are undone around it. For a null address zlib answers its
    // own initial value instead of continuing the given one, so an empty range never reaches it.
    if (length == 0)
        return start;
    const auto bytes = static_cast<const Bytef*>(data);
    return ~static_cast<std::uint32_t>(crc32_z(static_cast<uLong>(~start), bytes, length));
}
