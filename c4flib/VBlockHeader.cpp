#include "c4flib/VBlockHeader.h"

#include <algorithm>
#include <cstring>

#include "c4flib/LittleEndian.h"

namespace
{
namespace At
{
constexpr std::size_t HeaderLength = 0;
constexpr std::size_t StoredLength = 4;
constexpr std::size_t DataType = 8;
constexpr std::size_t Flags = 12;
constexpr std::size_t RecordCount = 16;
constexpr std::size_t RecordSize = 20;
constexpr std::size_t SaveGeneration = 24;
constexpr std::size_t ElementType = 28;
constexpr std::size_t RecordVersion = 36;
constexpr std::size_t CreationTime = 40;
constexpr std::size_t ChangeTime = 56;
constexpr std::size_t Crc = 76;
constexpr std::size_t UncompressedLength = 84;
constexpr std::size_t MultiRecordCount = 88;
constexpr std::size_t Algorithm = 92;
constexpr std::size_t ProgramVersion = 93;
} // namespace At

constexpr char Marker[8] = {'D', 'A', 'T', 'A', 'B', 'L', 'K', '\0'};
// Differs from the block marker in its first byte, so that any part of it written over the block marker already
// ends the block.
constexpr std::uint8_t Free[8] = {'F', 'R', 'E', 'E', 'B', 'L', 'K', '\0'};
} // namespace

VBlockHeader::VBlockHeader(const std::uint8_t* source)
{
    std::memcpy(bytes.data(), source, Size);
}

bool VBlockHeader::HasMarker(const std::uint8_t* source)
{
    return std::memcmp(source + MarkerOffset, Marker, 7) == 0;
}

bool VBlockHeader::HasFullMarker(const std::uint8_t* source)
{
    return std::memcmp(source + MarkerOffset, Marker, 8) == 0;
}

bool VBlockHeader::HasFreeMarker(const std::uint8_t* source)
{
    return std::memcmp(source + MarkerOffset, Free, 8) == 0;
}

const std::uint8_t* VBlockHeader::FreeMarker()
{
    return Free;
}

void VBlockHeader::SetFrame()
{
    le::Store<std::uint32_t>(&bytes[At::HeaderLength], static_cast<std::uint32_t>(Size));
    std::memcpy(&bytes[MarkerOffset], Marker, 8);
}

std::uint32_t VBlockHeader::GetHeaderLength() const
{
    return le::U32(&bytes[At::HeaderLength]);
}
std::uint32_t VBlockHeader::GetStoredLength() const
{
    return le::U32(&bytes[At::StoredLength]);
}
std::uint32_t VBlockHeader::GetDataType() const
{
    return le::U32(&bytes[At::DataType]);
}
std::uint32_t VBlockHeader::GetFlags() const
{
    return le::U32(&bytes[At::Flags]);
}
std::uint32_t VBlockHeader::GetRecordCount() const
{
    return le::U32(&bytes[At::RecordCount]);
}
std::uint32_t VBlockHeader::GetRecordSize() const
{
    return le::U32(&bytes[At::RecordSize]);
}
std::uint32_t VBlockHeader::GetElementType() const
{
    return le::U32(&bytes[At::ElementType]);
}
std::uint32_t VBlockHeader::GetRecordVersion() const
{
    return le::U32(&bytes[At::RecordVersion]);
}
VDateTime VBlockHeader::GetCreationTime() const
{
    return le::DateTime(&bytes[At::CreationTime]);
}
VDateTime VBlockHeader::GetChangeTime() const
{
    return le::DateTime(&bytes[At::ChangeTime]);
}
std::uint32_t VBlockHeader::GetCrc() const
{
    return le::U32(&bytes[At::Crc]);
}
std::uint32_t VBlockHeader::GetUncompressedLength() const
{
    return le::U32(&bytes[At::UncompressedLength]);
}
std::uint32_t VBlockHeader::GetMultiRecordCount() const
{
    return le::U32(&bytes[At::MultiRecordCount]);
}
std::uint32_t VBlockHeader::GetSaveGeneration() const
{
    return le::U32(&bytes[At::SaveGeneration]);
}
std::uint8_t VBlockHeader::GetAlgorithm() const
{
    return bytes[At::Algorithm];
}

std::string VBlockHeader::GetProgramVersion() const
{
    const char* text = reinterpret_cast<const char*>(&bytes[At::ProgramVersion]);
    return std::string(text, strnlen(text, ProgramVersionLength));
}

std::uint64_t VBlockHeader::GetDataLength() const
{
    return HasFlag(VBlockFlag::Compressed) ? GetUncompressedLength() : GetStoredLength();
}

void VBlockHeader::SetStoredLength(std::uint32_t value)
{
    le::Store(&bytes[At::StoredLength], value);
}
void VBlockHeader::SetDataType(std::uint32_t value)
{
    le::Store(&bytes[At::DataType], value);
}
void VBlockHeader::SetFlags(std::uint32_t value)
{
    le::Store(&bytes[At::Flags], value);
}
void VBlockHeader::SetRecordCount(std::uint32_t value)
{
    le::Store(&bytes[At::RecordCount], value);
}
void VBlockHeader::SetRecordSize(std::uint32_t value)
{
    le::Store(&bytes[At::RecordSize], value);
}
void VBlockHeader::SetElementType(std::uint32_t value)
{
    le::Store(&bytes[At::ElementType], value);
}
void VBlockHeader::SetRecordVersion(std::uint32_t value)
{
    le::Store(&bytes[At::RecordVersion], value);
}
void VBlockHeader::SetCreationTime(const VDateTime& value)
{
    le::StoreDateTime(&bytes[At::CreationTime], value);
}
void VBlockHeader::SetChangeTime(const VDateTime& value)
{
    le::StoreDateTime(&bytes[At::ChangeTime], value);
}
void VBlockHeader::SetCrc(std::uint32_t value)
{
    le::Store(&bytes[At::Crc], value);
}
void VBlockHeader::SetUncompressedLength(std::uint32_t value)
{
    le::Store(&bytes[At::UncompressedLength], value);
}
void VBlockHeader::SetMultiRecordCount(std::uint32_t value)
{
    le::Store(&bytes[At::MultiRecordCount], value);
}
void VBlockHeader::SetSaveGeneration(std::uint32_t value)
{
    le::Store(&bytes[At::SaveGeneration], value);
}
void VBlockHeader::SetAlgorithm(std::uint8_t value)
{
    bytes[At::Algorithm] = value;
}

void VBlockHeader::SetProgramVersion(const std::string& value)
{
    std::fill_n(&bytes[At::ProgramVersion], ProgramVersionLength, std::uint8_t{0});
    std::memcpy(&bytes[At::ProgramVersion], value.data(), std::min(value.size(), ProgramVersionLength));
}
