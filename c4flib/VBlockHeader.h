#pragma once

// The 128-byte header in front of every block of a ride data file. The layout is fixed; the reader and
// the writer below mirror each other field by field.
//
//   at  type  content
//    0  u32   length of the block header (128)
//    4  u32   stored payload length (compressed length when compressed)
//    8  u32   data type (block type of the parameter table)
//   12  u32   flags (VBlockFlag)
//   16  u32   record count                      (flag RecordCount)
//   20  u32   record size in bytes              (flag RecordSize)
//   24  u32   save generation: the save that wrote the block; 0 for a block written outside a save
//   28  u32   element type code                 (flag ElementType, else 0)
//   36  u32   record version                    (flag RecordVersion)
//   40  16    creation time, VDateTime          (flag CreationTime)
//   56  16    change time, VDateTime            (flag ChangeTime)
//   76  u32   CRC-32 of the uncompressed payload; 0: not checked
//   84  u32   uncompressed payload length       (when compressed, else 0)
//   88  u32   record count of a multi-record payload (flag MultiRecord, else 0)
//   92  u8    compression algorithm: 0 none, 1 zstd
//   93  17    program version text of the writer, zero-padded
//  120  8     "DATABLK" and a zero byte
// Every other byte is zero. Readers that know no save generation take the field for the zero bytes it was.

#include <array>
#include <cstdint>
#include <string>

#include "baselib/time/VDateTime.h"

namespace VBlockFlag
{
constexpr std::uint32_t RecordCount = 0x1;
constexpr std::uint32_t RecordSize = 0x2;
constexpr std::uint32_t ElementType = 0x8;
constexpr std::uint32_t RecordVersion = 0x20;
constexpr std::uint32_t CreationTime = 0x40;
constexpr std::uint32_t ChangeTime = 0x80;
constexpr std::uint32_t MultiRecord = 0x400;
constexpr std::uint32_t Compressed = 0x800;
// What every writer sets: record version, creation and change time.
constexpr std::uint32_t Base = RecordVersion | CreationTime | ChangeTime;
} // namespace VBlockFlag

enum class VCompression : std::uint8_t
{
    None = 0,
    Zstd = 1,
};

class VBlockHeader
{
public:
    static constexpr std::size_t Size = 128;
    static constexpr std::size_t MarkerOffset = 120;
    static constexpr std::size_t ProgramVersionLength = 17;

    // All zeros: no valid header until the length and the marker are set.
    VBlockHeader() = default;
    // A copy of 128 stored bytes.
    explicit VBlockHeader(const std::uint8_t* bytes);

    // Bytes 120 to 126 are "DATABLK": how a block header is recognised in a file.
    static bool HasMarker(const std::uint8_t* bytes);
    // Bytes 120 to 127 are exactly "DATABLK" and a zero byte.
    static bool HasFullMarker(const std::uint8_t* bytes);
    // Bytes 120 to 127 are "FREEBLK" and a zero byte: a block replaced or deleted by a save. Its header and
    // length stay, so a walk steps over it; a reader that looks for the block marker never finds it.
    static bool HasFreeMarker(const std::uint8_t* bytes);
    // The marker of a block that the file no longer holds, 8 bytes.
    static const std::uint8_t* FreeMarker();
    // Header length 128 and the marker with its zero byte.
    void SetFrame();

    const std::uint8_t* Bytes() const { return bytes.data(); }

    std::uint32_t GetHeaderLength() const;
    std::uint32_t GetStoredLength() const;
    std::uint32_t GetDataType() const;
    std::uint32_t GetFlags() const;
    bool HasFlag(std::uint32_t flag) const { return (GetFlags() & flag) != 0; }
    std::uint32_t GetRecordCount() const;
    std::uint32_t GetRecordSize() const;
    std::uint32_t GetElementType() const;
    std::uint32_t GetRecordVersion() const;
    VDateTime GetCreationTime() const;
    VDateTime GetChangeTime() const;
    std::uint32_t GetCrc() const;
    std::uint32_t GetUncompressedLength() const;
    std::uint32_t GetMultiRecordCount() const;
    std::uint32_t GetSaveGeneration() const;
    std::uint8_t GetAlgorithm() const;
    // The zero-terminated narrow text at 93, at most 17 bytes.
    std::string GetProgramVersion() const;
    // Uncompressed length when compressed, else the stored length.
    std::uint64_t GetDataLength() const;

    void SetStoredLength(std::uint32_t value);
    void SetDataType(std::uint32_t value);
    void SetFlags(std::uint32_t value);
    void AddFlags(std::uint32_t value) { SetFlags(GetFlags() | value); }
    void SetRecordCount(std::uint32_t value);
    void SetRecordSize(std::uint32_t value);
    void SetElementType(std::uint32_t value);
    void SetRecordVersion(std::uint32_t value);
    void SetCreationTime(const VDateTime& value);
    void SetChangeTime(const VDateTime& value);
    void SetCrc(std::uint32_t value);
    void SetUncompressedLength(std::uint32_t value);
    void SetMultiRecordCount(std::uint32_t value);
    void SetSaveGeneration(std::uint32_t value);
    void SetAlgorithm(std::uint8_t value);
    // The first 17 bytes of the text; the rest of the field stays zero.
    void SetProgramVersion(const std::string& value);

private:
    std::array<std::uint8_t, Size> bytes{};
};
