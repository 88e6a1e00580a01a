#include "calclib/aprinfo/records/VAprinfoBinaryArchives.h"

#include <cstring>

namespace aprinfo_io
{

namespace
{

constexpr std::uint32_t UTF8_TEXT_TAG = 0xABECAE13;
constexpr std::uint32_t UTF16_TEXT_TAG = 0xABECAE01;
constexpr std::uint32_t SPEEDS_TAG = 0xABECAE02;
constexpr std::uint32_t DATE_TIME_TAG = 0xABECAE04;
constexpr std::uint64_t DATE_TIME_FIELD_SIZE = 4 + 16;
constexpr std::uint64_t SPEEDS_FIELD_SIZE = 8 + 2 * VSpeeds::PackedWords;

std::uint64_t BytesLeft(const VDataBlock& block, std::uint64_t position)
{
    const std::uint64_t length = block.GetDataLength();
    return position < length ? length - position : 0;
}

// The u32 at position + offset, which the caller has checked to lie within the data.
std::uint32_t PeekU32(const VDataBlock& block, std::uint64_t position, std::uint64_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, block.GetData() + position + offset, sizeof(value));
    return value;
}

// Bytes that a tagged field at the position claims, or 4 when its tag is not the expected one (the
// tagged readers then consume only the tag). 0 when not even the claim can be read.
std::uint64_t ClaimedTextSize(const VDataBlock& block, std::uint64_t position)
{
    const std::uint64_t left = BytesLeft(block, position);
    if (left < 4)
        return 0;
    const std::uint32_t tag = PeekU32(block, position, 0);
    if (tag != UTF8_TEXT_TAG && tag != UTF16_TEXT_TAG)
        return 4;
    if (left < 8)
        return 0;
    const std::uint64_t count = PeekU32(block, position, 4);
    return 8 + (tag == UTF16_TEXT_TAG ? 2 * count : count);
}

} // namespace

bool VBinaryWriter::Room(std::uint64_t bytes)
{
    if (ok && position <= block.GetDataLength() && bytes <= block.GetDataLength() - position)
        return true;
    ok = false;
    return false;
}

void VBinaryWriter::Text(const wchar_t*, const std::wstring& text, VFieldForm form, const wchar_t*)
{
    if (InBinary(form) && Room(GetSerializedStringSize(text)))
        WriteTaggedString(text, block, position);
}

void VBinaryWriter::Write(const VSpeeds& speeds)
{
    if (Room(SPEEDS_FIELD_SIZE))
        WriteTaggedSpeeds(speeds, block, position);
}

void VBinaryWriter::Write(const VDateTime& time)
{
    if (Room(DATE_TIME_FIELD_SIZE))
        WriteTaggedDateTime(time, block, position);
}

std::uint64_t VBinaryReader::Left() const
{
    return BytesLeft(block, position);
}

void VBinaryReader::Text(const wchar_t*, std::wstring& text, VFieldForm form, const wchar_t*)
{
    if (!ok || !InBinary(form))
        return;
    const std::uint64_t claimed = ClaimedTextSize(block, position);
    if (claimed == 0 || claimed > Left())
    {
        ok = false;
        return;
    }
    if (!ReadTaggedString(text, block, position) && form != VFieldForm::BothUnchecked)
        ok = false;
}

void VBinaryReader::Read(VSpeeds& speeds)
{
    if (!ok)
        return;
    const std::uint64_t left = Left();
    // A wrong tag or a wrong word count fails after 4 or 8 bytes; only a good header claims all 44.
    const bool fullField =
        left >= 8 && PeekU32(block, position, 0) == SPEEDS_TAG && PeekU32(block, position, 4) == VSpeeds::PackedWords;
    if (left < 8 || (fullField && left < SPEEDS_FIELD_SIZE) || !ReadTaggedSpeeds(speeds, block, position))
        ok = false;
}

void VBinaryReader::Field(const wchar_t*, VDateTime& time, VFieldForm form)
{
    if (!ok || !InBinary(form))
        return;
    const std::uint64_t left = Left();
    const bool fullField = left >= 4 && PeekU32(block, position, 0) == DATE_TIME_TAG;
    if (left < 4 || (fullField && left < DATE_TIME_FIELD_SIZE))
    {
        ok = false;
        return;
    }
    if (!fullField)
    {
        // A wrong tag: only the tag is consumed and the value stays.
        position += 4;
        if (form != VFieldForm::BothUnchecked)
            ok = false;
        return;
    }
    ReadTaggedDateTime(time, block, position);
}

} // namespace aprinfo_io
