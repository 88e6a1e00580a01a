/*
 * Holds the parts of the binary writer and reader that deal with texts, speeds and date-times. The
 * writer asks Room for the full tagged size before it touches the block; the reader clears its ok
 * flag at the first field it cannot accept and then skips the rest.
 */
#include "calclib/aprinfo/records/VAprinfoBinaryArchives.h"

namespace aprinfo_io
{

namespace
{

// A 4-byte tag and 16 bytes of value; this and the size below must equal what VBinarySizer counts.
constexpr std::uint64_t DATE_TIME_FIELD_SIZE = 4 + 16;
constexpr std::uint64_t SPEEDS_FIELD_SIZE = 8 + 2 * VSpeeds::PackedWords;

std::span<const std::uint8_t> DataOf(const VDataBlock& block)
{
    return {block.GetData(), block.GetData() != nullptr ? block.GetDataLength() : 0};
}

// A text or date-time read: BothUnchecked passes over a field of another tag (its tag consumed, the value
// kept); anything else but a good field ends the record read.
bool Accepted(VFieldRead read, VFieldForm form)
{
    return read == VFieldRead::Ok || (read == VFieldRead::WrongTag && form == VFieldForm::BothUnchecked);
}

} // namespace

bool VBinaryWriter::Room(std::uint64_t bytes)
{
    // Subtracting instead of adding avoids wraparound, and the position test must come first. At
    // position 90 of 100, 12 bytes are refused.
    if (ok && position <= block.GetDataLength() && bytes <= block.GetDataLength() - position)
        return true;
    ok = false;
    return false;
}

void VBinaryWriter::Text(const wchar_t*, const std::wstring& text, VFieldForm form, const wchar_t*)
{
    // InBinary comes first: a field left out of the binary form must not fail for lack of room.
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

VBinaryReader::VBinaryReader(const VDataBlock& block, std::uint64_t& position)
    : block(block), position(position), fields(DataOf(block), position)
{
}

void VBinaryReader::Text(const wchar_t*, std::wstring& text, VFieldForm form, const wchar_t*)
{
    if (ok && InBinary(form) && !Accepted(fields.GetString(text), form))
        ok = false;
}

void VBinaryReader::Read(VSpeeds& speeds)
{
    if (ok && fields.GetSpeeds(speeds) != VFieldRead::Ok)
        ok = false;
}

void VBinaryReader::Field(const wchar_t*, VDateTime& time, VFieldForm form)
{
    if (ok && InBinary(form) && !Accepted(fields.GetDateTime(time), form))
        ok = false;
}

} // namespace aprinfo_io
