#include "c4flib/BlockCrc32.h"

#include <libdeflate.h>

std::uint32_t ComputeBlockCrc32(const void* data, std::size_t length, std::uint32_t start)
{
    // libdeflate's crc32 is the same register over the same table (as zlib's is), inverted on entry and on exit; the
    // stored checksum is neither, so the inversions are undone around it. For a null address it answers its own
    // initial value instead of continuing the given one, so an empty range never reaches it.
    if (length == 0)
        return start;
    return ~libdeflate_crc32(~start, data, length);
}
