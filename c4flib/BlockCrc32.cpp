#include "c4flib/BlockCrc32.h"

#include <isa-l/crc.h>

std::uint32_t ComputeBlockCrc32(const void* data, std::size_t length, std::uint32_t start)
{
    // ISA-L's reflected CRC-32 is the same register over the same table, inverted on entry and on exit; the
    // stored checksum is neither, so the inversions are undone around it. It picks the widest carry-less
    // multiply the processor has at run time, several times the rate of a table a word at a time, which a
    // block read pays over every byte it decompresses. An empty range never reaches it: it has no bytes to read.
    if (length == 0)
        return start;
    const auto bytes = static_cast<const unsigned char*>(data);
    return ~crc32_gzip_refl(~start, bytes, length);
}
