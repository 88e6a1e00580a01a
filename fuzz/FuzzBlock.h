#pragma once

// A block of a ride file made from fuzz input, for the targets over the readers of one block. The first byte
// chooses the layout: bit 0 set gives a tag-tree block whose entry count is the next four bytes
// (little-endian); bit 0 clear gives fixed records whose size is the next four bytes (0: one record of the
// whole payload). The rest is the payload. The block is written as the one block of a fresh ride file.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"

// False when the input is too short or the file refuses the block.
inline bool WriteFuzzBlock(VBaseDataFile& file, std::int32_t dataType, const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t head = 5;
    if (size <= head)
        return false;
    const bool tagTree = (data[0] & 1) != 0;
    std::uint32_t field = 0;
    std::memcpy(&field, data + 1, sizeof(field));
    const std::uint64_t length = size - head;
    const std::uint64_t recordSize = tagTree ? 0 : (field == 0 ? length : field);
    const std::uint64_t records = tagTree ? field : length / recordSize;
    VDataBlock block;
    if (!block.Create(dataType, 10, length, records, recordSize, 0,
                      tagTree ? VBlockLayout::MultiRecord : VBlockLayout::Records, VBlockCompression::Plain))
        return false;
    std::uint64_t position = 0;
    return block.WriteBytes(data + head, length, position) && block.Write(file);
}
