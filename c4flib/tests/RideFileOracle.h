/*
 * Turns the bytes of a ride file into blocks and builds headers byte by byte, so that a test can
 * compare or damage exact offsets. Reading goes from ReadFile to Blocks, which decodes each field
 * through U32; writing goes from FileHeader and BlockHeader, filled through PutU32, to WriteFile.
 * Numbers are little-endian whatever the host, and nothing here validates what it reads or writes.
 */
#pragma once

// An independent reader and writer of the ride file layout, written from the byte table alone and sharing
// no code with c4flib: the oracle that the library's files are checked against.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace oracle
{
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Each byte passes through unsigned char first, or a char above 0x7F would be sign-extended and
// fill the higher bits. The bytes E8 03 00 00 give 1000. Reading past the end throws
// std::out_of_range from at().
inline std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at))) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + 1))) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + 2))) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + 3))) << 24;
}

// Overwrites four bytes in place and does not grow the string, so the caller sizes it first.
inline void PutU32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

struct Block
{
    std::size_t offset = 0;
    std::uint32_t headerLength = 0;
    std::uint32_t storedLength = 0;
    std::uint32_t dataType = 0;
    std::uint32_t flags = 0;
    std::uint32_t recordCount = 0;
    std::uint32_t recordSize = 0;
    std::uint32_t elementType = 0;
    std::uint32_t recordVersion = 0;
    std::uint32_t crc = 0;
    std::uint32_t uncompressedLength = 0;
    std::uint32_t multiRecordCount = 0;
    std::uint8_t algorithm = 0;
    std::string programVersion;
    std::string marker;
    std::string payload;
};

// The blocks of a well-formed file, walked by their stored lengths from offset 1088.
inline std::vector<Block> Blocks(const std::string& file)
{
    std::vector<Block> blocks;
    std::size_t at = 1088;
    while (at + 128 <= file.size())
    {
        Block block;
        block.offset = at;
        block.headerLength = U32(file, at);
        block.storedLength = U32(file, at + 4);
        block.dataType = U32(file, at + 8);
        block.flags = U32(file, at + 12);
        block.recordCount = U32(file, at + 16);
        block.recordSize = U32(file, at + 20);
        block.elementType = U32(file, at + 28);
        block.recordVersion = U32(file, at + 36);
        block.crc = U32(file, at + 76);
        block.uncompressedLength = U32(file, at + 84);
        block.multiRecordCount = U32(file, at + 88);
        block.algorithm = static_cast<std::uint8_t>(file.at(at + 92));
        // The text ends at its first zero byte or after 17 bytes, whichever comes first.
        block.programVersion = std::string(file.c_str() + at + 93, strnlen(file.c_str() + at + 93, 17));
        block.marker = file.substr(at + 120, 8);
        // substr clips at the end of the file, so a cut block yields a payload shorter than its
        // storedLength.
        block.payload = file.substr(at + 128, block.storedLength);
        blocks.push_back(block);
        at += 128 + block.storedLength;
    }
    return blocks;
}

// A 128-byte block header with the given fields; everything else zero, the times included.
inline std::string BlockHeader(std::uint32_t dataType, std::uint32_t storedLength, std::uint32_t flags,
                               std::uint32_t recordCount, std::uint32_t recordSize, std::uint32_t elementType,
                               std::uint32_t crc)
{
    // The lengths are stored as given and not compared with any payload, which lets a test write a
    // header that contradicts the bytes behind it.
    std::string header(128, '\0');
    PutU32(header, 0, 128);
    PutU32(header, 4, storedLength);
    PutU32(header, 8, dataType);
    PutU32(header, 12, flags);
    PutU32(header, 16, recordCount);
    PutU32(header, 20, recordSize);
    PutU32(header, 28, elementType);
    PutU32(header, 36, 1);
    PutU32(header, 76, crc);
    // Eight bytes take in the literal's terminating zero, which is part of the marker.
    std::memcpy(header.data() + 120, "DATABLK", 8);
    return header;
}

// The 1088-byte file header with a zero ride header.
inline std::string FileHeader()
{
    std::string header(1088, '\0');
    std::memcpy(header.data(), "C4F", 4);
    PutU32(header, 4, 3);
    PutU32(header, 8, 64);
    PutU32(header, 12, 1);
    PutU32(header, 16, 1);
    PutU32(header, 28, 1020);
    return header;
}
} // namespace oracle
