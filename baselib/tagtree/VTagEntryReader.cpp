/*
 * Turns the bytes of a block form into keys and typed values, and takes such a block out of a
 * file. The reader and its field reader share one position, so each call goes on where the last
 * one ended, and callers alternate GetKey and GetValue. GetValue peeks at the tag and picks the
 * typed read from it. ReadTagFileBlock checks only the head of the file; whether the entries match
 * the count shows when the block is read.
 */
#include "baselib/tagtree/VTagEntryReader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/VFieldTags.h"

// The field reader must be bound to the member, hence this->position: the bare name is the
// parameter, which is gone when the constructor returns. The member is declared before fields, so
// it is already set here.
VTagEntryReader::VTagEntryReader(std::span<const std::uint8_t> bytes, std::uint64_t position)
    : position(position), fields(bytes, this->position)
{
}

bool VTagEntryReader::GetKey(std::string& key)
{
    std::uint32_t tag = 0;
    if (fields.PeekTag(tag) && tag == VFieldTag::Utf16Text)
    {
        std::wstring wide;
        if (!GetKey(wide))
            return false;
        key = WStringToUtf8(wide);
        return true;
    }
    if (fields.GetUtf8(key) != VFieldRead::Ok)
        return false;
    // Bytes that are no UTF-8 become the replacement characters the wide key holds: two keys are one here exactly
    // when they are one in a tree. Valid UTF-8 comes back as it was, so only a key beyond ASCII is converted.
    if (std::any_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        key = WStringToUtf8(Utf8ToWString(key));
    return true;
}

// For fields whose read method takes the tag itself. Reading into a local leaves value as it was
// when the field is bad.
template <typename T> bool VTagEntryReader::GetAs(VTagValue& value, VFieldRead (VTaggedFieldReader::*read)(T&))
{
    T field{};
    if ((fields.*read)(field) != VFieldRead::Ok)
        return false;
    value.data = std::move(field);
    return true;
}

template <typename T> bool VTagEntryReader::GetNumber(VTagValue& value)
{
    T number{};
    if (!fields.Get(number))
        return false;
    value.data = number;
    return true;
}

// The tag is already skipped. Index, coordinate and type are bare numbers; comment, time and data
// are fields with tags of their own. The order is that of VFieldWriter::PutValue.
bool VTagEntryReader::GetPicture(VTagValue& value)
{
    VPicture picture;
    if (!fields.Get(picture.index) || !fields.Get(picture.coordinate) || !fields.Get(picture.type) ||
        fields.GetString(picture.comment) != VFieldRead::Ok || fields.GetDateTime(picture.time) != VFieldRead::Ok ||
        fields.GetByteString(picture.data) != VFieldRead::Ok)
        return false;
    value.data = std::move(picture);
    return true;
}

bool VTagEntryReader::GetValue(VTagValue& value)
{
    std::uint32_t tag = 0;
    if (!fields.PeekTag(tag))
        return false;
    switch (tag)
    {
    case VFieldTag::Utf8Text:
    case VFieldTag::Utf16Text:
        return GetAs<std::wstring>(value, &VTaggedFieldReader::GetString);
    case VFieldTag::DateTime:
        return GetAs<VDateTime>(value, &VTaggedFieldReader::GetDateTime);
    case VFieldTag::Speeds:
        return GetAs<VSpeeds>(value, &VTaggedFieldReader::GetSpeeds);
    default:
        break;
    }
    // The kinds above needed their tag still in place; those below are read as bare numbers after
    // it.
    fields.SkipTag();
    switch (tag)
    {
    case VFieldTag::Double:
        return GetNumber<double>(value);
    case VFieldTag::Int:
        return GetNumber<std::int64_t>(value);
    case VFieldTag::WayCoord:
    {
        VWayCoord coord;
        if (!fields.Get(coord.km) || !fields.Get(coord.m))
            return false;
        value.data = coord;
        return true;
    }
    case VFieldTag::Picture:
        return GetPicture(value);
    default:
        // Only the four tag bytes are consumed, since an unknown field's length is not known. The
        // next key is expected directly after them.
        value.data = std::monostate();
        return true;
    }
}

bool ReadTagFileBlock(const std::wstring& fileName, std::vector<std::uint8_t>& block, std::uint32_t& entryCount,
                      std::wstring* refusal)
{
    const std::optional<std::string> bytes = ReadWholeFile(WStringToString(fileName));
    constexpr std::size_t Head = TagFileSignatureSize + sizeof entryCount;
    if (!bytes)
    {
        if (refusal)
            *refusal = L"Не удалось прочитать файл " + fileName;
        return false;
    }
    // The head is 12 + 4 = 16 bytes. The size is tested first so that memcmp and the copy of the
    // count stay inside the data; a file of exactly 16 bytes gives an empty block.
    if (bytes->size() < Head || std::memcmp(bytes->data(), TagFileSignature, TagFileSignatureSize) != 0)
    {
        if (refusal)
            *refusal = L"Файл " + fileName + L" не начинается заголовком MultiData000";
        return false;
    }
    std::memcpy(&entryCount, bytes->data() + TagFileSignatureSize, sizeof entryCount);
    block.assign(bytes->begin() + static_cast<std::ptrdiff_t>(Head), bytes->end());
    return true;
}
