#pragma once

// The checksum of ride-file block payloads: the reflected CRC-32 of polynomial 0x04C11DB7 (the table of
// 0xEDB88320, as in the common CRC-32), but with the register starting at 0 and no final inversion, as
// every ride file stores it. Over "abc" it gives 0xCA6598D0, over no bytes 0.

#include <cstddef>
#include <cstdint>

// Continues a checksum over more bytes; a start of 0 gives the stored checksum of the bytes.
std::uint32_t ComputeBlockCrc32(const void* data, std::size_t length, std::uint32_t start = 0);
