#pragma once

// The in-memory form of one block of a ride data file: a byte buffer with the header values that
// describe it. Reading decompresses zstd payloads and tests the CRC-32 of the uncompressed bytes;
// writing computes the CRC and compresses (zstd level 3) on request, replacing the block of the same
// data type in the file.
//
// A buffer that reads an uncompressed payload in place (without copy) points into its file's view and
// is valid only until the block is unmapped, the file's layout changes or the file is closed; writing
// such a buffer first makes it own a copy of its bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/tagtree/VFieldTags.h"
#include "baselib/time/VDateTime.h"

class VBaseDataFile;
class VSpeeds;
struct VBlockEntry;

// The shared load status texts, by their fixed position; the parameter classes use the same table.
enum class VBlockStatus : int
{
    Ok = 0,
    NotLoaded = 1,
    BadParameters = 2,
    NoBlock = 3,
    BlockUnavailable = 4,
    BadBlock = 5,
    CreateFailed = 6,
    BadRecordVersion = 7,
    BadRecord = 8,
    UnexpectedEnd = 9,
    CreateBlockFailed = 10,
    WriteFailed = 11,
    NoDatabase = 12,
    FileNotLoaded = 13,
    ParameterNotLoaded = 14,
    AllocationFailed = 15,
    FillFailed = 16,
    SpeedGaps = 17,
    NoRailJointInfo = 18,
    NoOrderedSpeeds = 19,
    UnknownSettingValue = 20,
    EmptyDataSet = 21,
    DataWriteFailed = 22,
    UnknownError = 23,
    FieldTypeMismatch = 24,
};

const std::wstring& GetBlockStatusText(VBlockStatus status);
// Set by a read whose zstd frame cannot be sized; not one of the shared table.
extern const wchar_t* const ZstdErrorStatusText;

// Element type codes of block headers.
namespace VElementType
{
constexpr std::int32_t Float = 0;
constexpr std::int32_t Double = 1;
constexpr std::int32_t Int = 2;
constexpr std::int32_t UnsignedInt = 3;
constexpr std::int32_t Long = 4;
constexpr std::int32_t UnsignedLong = 5;
constexpr std::int32_t Char = 6;
constexpr std::int32_t UnsignedChar = 7;
constexpr std::int32_t Short = 8;
constexpr std::int32_t UnsignedShort = 9;
constexpr std::int32_t UserDefined = 10;
} // namespace VElementType

enum class VBlockLayout
{
    Records,
    MultiRecord, // a serialised tag tree with its own record count
};

enum class VBlockCompression
{
    Plain,
    Zstd,
};

enum class VPayloadUse
{
    InPlace, // an uncompressed payload is used where it is mapped
    Copy,    // the buffer owns a copy
};

// Whether a new data buffer is cleared.
enum class VBufferFill
{
    Zeros,
    Uncleared, // for a buffer that is filled whole at once
};

// Gives a block's own buffer back to the allocator that made it, which takes its size.
struct VBlockBufferRelease
{
    std::size_t bytes = 0;
    void operator()(std::uint8_t* buffer) const noexcept;
};

class VDataBlock
{
public:
    VDataBlock();
    ~VDataBlock();
    VDataBlock(const VDataBlock&) = delete;
    VDataBlock& operator=(const VDataBlock&) = delete;

    // Frees owned data and returns to the constructed state; the compression choice, the multi-record
    // count and the program version stay.
    void Clear();
    bool Create(std::int32_t dataType, std::int32_t elementType, std::uint64_t dataLength, std::uint64_t recordCount,
                std::uint64_t recordSize, std::uint32_t recordVersion, VBlockLayout layout,
                VBlockCompression compression);
    // The first block of the type from an open file. Exceptions of mapping the block pass through.
    bool LoadByType(VBaseDataFile& file, std::int32_t dataType, VPayloadUse use);
    // A block entry mapped by VBaseDataFile::GetBlock. A payload that fails to decompress, yields other
    // than the length its headers give, or does not match its CRC fails the read with no data kept.
    bool Read(const VBlockEntry* entry, VPayloadUse use);
    bool ReadHeader(const VBlockEntry* entry);
    // The entry of the first block of the type, mapped, with its header taken as ReadHeader takes it but its
    // payload not yet read; null, with the status text of LoadByType, when it cannot be had. For a reader that
    // checks the header before it gives the payload a buffer of its own.
    const VBlockEntry* LoadHeaderByType(VBaseDataFile& file, std::int32_t dataType);
    // After ReadHeader of this entry: its data length bytes into target, decompressed or copied, and checked as
    // Read checks them (zstd, the length, the CRC). False, logged as Read logs it, when any check fails: then
    // nothing in target may be used. The buffer itself stays as ReadHeader left it.
    bool ReadPayloadInto(const VBlockEntry* entry, std::uint8_t* target) const;
    // Writes the buffer as the one block of its data type; the new block is written before the old one is
    // removed, so a failed write leaves the old block in place. Exceptions of removing the old block pass
    // through.
    bool Write(VBaseDataFile& file);

    // Copies n bytes into the owned buffer at position and advances it; false, with nothing written,
    // when they would pass the data length.
    bool WriteBytes(const void* source, std::uint64_t n, std::uint64_t& position);

    bool IsLoaded() const { return loaded; }
    bool IsMultiRecord() const { return multiRecord; }
    bool IsCompressed() const { return compressed; }
    void SetCompressed(VBlockCompression compression) { compressed = compression == VBlockCompression::Zstd; }
    const std::uint8_t* GetData() const { return data; }
    // Null unless the buffer owns its data.
    std::uint8_t* GetWritableData() { return owned.get(); }
    bool OwnsData() const { return owned != nullptr; }
    std::int32_t GetDataType() const { return dataType; }
    std::uint32_t GetRecordVersion() const { return recordVersion; }
    const VDateTime& GetCreationTime() const { return creationTime; }
    const VDateTime& GetChangeTime() const { return changeTime; }
    void SetCreationTime(const VDateTime& value) { creationTime = value; }
    void SetChangeTime(const VDateTime& value) { changeTime = value; }
    std::uint64_t GetRecordCount() const { return recordCount; }
    std::uint64_t GetRecordSize() const { return recordSize; }
    std::uint64_t GetDataLength() const { return dataLength; }
    std::uint64_t GetStoredLength() const { return storedLength; }
    std::uint64_t GetMultiRecordCount() const { return multiRecordCount; }
    void SetMultiRecordCount(std::uint64_t value) { multiRecordCount = value; }
    std::int32_t GetElementType() const { return elementType; }
    std::uint32_t GetFlags() const { return flags; }
    std::uint8_t GetAlgorithm() const { return algorithm; }
    const std::wstring& GetProgramVersion() const { return programVersion; }
    const std::wstring& GetStatusText() const { return statusText; }

private:
    void SetStatus(VBlockStatus status);
    const VBlockEntry* MapByType(VBaseDataFile& file, std::int32_t dataType);
    bool Decompress(const VBlockEntry* entry, std::uint8_t* target) const;
    // Whether the checksum of the data length bytes is the stored one (or none is stored).
    bool ChecksumMatches(const VBlockEntry* entry, const std::uint8_t* bytes) const;
    bool Allocate(std::uint64_t length, VBufferFill fill);
    void ResetFields();

    bool loaded = false;
    bool multiRecord = false;
    bool compressed = false;
    const std::uint8_t* data = nullptr;
    std::unique_ptr<std::uint8_t[], VBlockBufferRelease> owned;
    std::int32_t dataType = -1;
    std::uint32_t recordVersion = 0;
    VDateTime creationTime;
    VDateTime changeTime;
    std::uint64_t recordCount = 0;
    std::uint64_t recordSize = 0;
    std::uint64_t dataLength = 0;
    std::uint64_t storedLength = 0;
    std::uint64_t multiRecordCount = 0;
    std::int32_t elementType = -1;
    std::uint32_t flags = 0;
    std::uint8_t algorithm = 0;
    std::wstring programVersion;
    std::wstring statusText;
};

// Tagged fields at a running byte position inside a block buffer, each preceded by a u32 tag naming its
// kind (the tags are those of baselib/tagtree/VFieldTags.h). Writers advance the position by the field's
// size; readers read the tag and advance past it, and return false on a wrong tag or when the field would
// run past the data length.
// Texts are written in the UTF-8 form; both forms are read.
bool WriteTaggedString(const std::wstring& value, VDataBlock& block, std::uint64_t& position);
bool ReadTaggedString(std::wstring& value, const VDataBlock& block, std::uint64_t& position);
// 8 plus the UTF-8 length of the text.
std::uint64_t GetSerializedStringSize(const std::wstring& value);
bool WriteTaggedDateTime(const VDateTime& value, VDataBlock& block, std::uint64_t& position);
bool ReadTaggedDateTime(VDateTime& value, const VDataBlock& block, std::uint64_t& position);
bool WriteTaggedSpeeds(const VSpeeds& value, VDataBlock& block, std::uint64_t& position);
bool ReadTaggedSpeeds(VSpeeds& value, const VDataBlock& block, std::uint64_t& position);
bool WriteTaggedBytes(const std::vector<std::uint8_t>& value, VDataBlock& block, std::uint64_t& position);
bool ReadTaggedBytes(std::vector<std::uint8_t>& value, const VDataBlock& block, std::uint64_t& position);
// 8 plus the length of the byte string.
std::uint64_t GetTaggedBytesSize(const std::vector<std::uint8_t>& value);
// Copies n raw bytes from the buffer at position and advances it; false when they would pass the end.
bool ReadBufferBytes(void* destination, std::uint64_t n, const VDataBlock& block, std::uint64_t& position);
