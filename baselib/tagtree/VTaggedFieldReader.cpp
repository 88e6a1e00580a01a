/*
 * Decodes raw and tagged fields from a byte span, moving a position that the caller owns. Each
 * tagged getter checks the tag first, then that the bytes left cover the field, and only then
 * copies the body out and steps over it. So a result other than Ok leaves the output argument as
 * it was, and no getter has to undo a partial read.
 */
#include "baselib/tagtree/VTaggedFieldReader.h"

#include <array>
#include <bit>
#include <cstring>

#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VFieldTags.h"

static_assert(std::endian::native == std::endian::little, "tagged fields are copied as little-endian memory");

namespace
{
// The tag and eight 16-bit numbers: 20 bytes.
constexpr std::uint64_t DateTimeFieldSize = 4 + 16;
// The tag, the word count and 18 words of two bytes: 44 bytes.
constexpr std::uint64_t SpeedsFieldSize = 8 + 2 * VSpeeds::PackedWords;
} // namespace

bool VTaggedFieldReader::GetBytes(void* target, std::uint64_t size)
{
    if (size > Left())
        return false;
    // An empty span may have a null data pointer, which memcpy must not get even for zero bytes.
    if (size > 0)
        std::memcpy(target, bytes.data() + position, size);
    position += size;
    return true;
}

bool VTaggedFieldReader::PeekTag(std::uint32_t& tag) const
{
    if (Left() < sizeof tag)
        return false;
    tag = PeekU32(0);
    return true;
}

// Checks nothing: the caller must know that offset + 4 bytes are left. The copy through memcpy
// allows a field at any alignment.
std::uint32_t VTaggedFieldReader::PeekU32(std::uint64_t offset) const
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + position + offset, sizeof value);
    return value;
}

VFieldRead VTaggedFieldReader::CheckTag(std::uint32_t expected)
{
    std::uint32_t tag = 0;
    if (!PeekTag(tag))
        return VFieldRead::Short;
    if (tag != expected)
    {
        SkipTag();
        return VFieldRead::WrongTag;
    }
    return VFieldRead::Ok;
}

VFieldRead VTaggedFieldReader::GetString(std::wstring& text)
{
    std::uint32_t tag = 0;
    if (!PeekTag(tag))
        return VFieldRead::Short;
    if (tag != VFieldTag::Utf8Text && tag != VFieldTag::Utf16Text)
    {
        SkipTag();
        return VFieldRead::WrongTag;
    }
    if (Left() < 8)
        return VFieldRead::Short;
    const std::uint32_t count = PeekU32(4);
    // Doubled in 64 bits: 0x80000000 units would wrap to 0 bytes in 32 bits and pass the length
    // check below.
    const std::uint64_t body = tag == VFieldTag::Utf16Text ? 2 * std::uint64_t{count} : count;
    // Left() is at least 8 here, so the subtraction cannot wrap, as adding 8 to a large body
    // might.
    if (body > Left() - 8)
        return VFieldRead::Short;
    const std::uint8_t* start = bytes.data() + position + 8;
    if (tag == VFieldTag::Utf8Text)
        text = Utf8ToWString(std::string(reinterpret_cast<const char*>(start), count));
    else
    {
        std::u16string units(count, u'\0');
        if (body > 0)
            std::memcpy(units.data(), start, body);
        text = Utf16ToWString(units);
    }
    position += 8 + body;
    return VFieldRead::Ok;
}

VFieldRead VTaggedFieldReader::GetUtf8(std::string& text)
{
    const VFieldRead head = CheckTag(VFieldTag::Utf8Text);
    if (head != VFieldRead::Ok)
        return head;
    if (Left() < 8)
        return VFieldRead::Short;
    const std::uint32_t count = PeekU32(4);
    if (count > Left() - 8)
        return VFieldRead::Short;
    text.assign(reinterpret_cast<const char*>(bytes.data() + position + 8), count);
    position += 8 + std::uint64_t{count};
    return VFieldRead::Ok;
}

VFieldRead VTaggedFieldReader::GetDateTime(VDateTime& time)
{
    const VFieldRead head = CheckTag(VFieldTag::DateTime);
    if (head != VFieldRead::Ok)
        return head;
    if (Left() < DateTimeFieldSize)
        return VFieldRead::Short;
    // The whole field is known to be there, so the reads below cannot fail and their results are
    // not looked at. Their order is the stored one, with the day of the week before the day.
    SkipTag();
    for (std::uint16_t* field : {&time.year, &time.month, &time.dayOfWeek, &time.day, &time.hour, &time.minute,
                                 &time.second, &time.millisecond})
        Get(*field);
    return VFieldRead::Ok;
}

VFieldRead VTaggedFieldReader::GetSpeeds(VSpeeds& speeds)
{
    const VFieldRead head = CheckTag(VFieldTag::Speeds);
    if (head != VFieldRead::Ok)
        return head;
    if (Left() < 8)
        return VFieldRead::Short;
    // Judged before the full length: a count of 17 with nothing after it is Malformed and moves
    // the position by 8, not Short.
    if (PeekU32(4) != VSpeeds::PackedWords)
    {
        position += 8;
        return VFieldRead::Malformed;
    }
    if (Left() < SpeedsFieldSize)
        return VFieldRead::Short;
    std::array<std::uint16_t, VSpeeds::PackedWords> words{};
    std::memcpy(words.data(), bytes.data() + position + 8, sizeof words);
    // Eighteen words always hold the speeds of every category the mask can name.
    speeds.Unpack(words);
    position += SpeedsFieldSize;
    return VFieldRead::Ok;
}

VFieldRead VTaggedFieldReader::GetByteString(std::vector<std::uint8_t>& data)
{
    const VFieldRead head = CheckTag(VFieldTag::Bytes);
    if (head != VFieldRead::Ok)
        return head;
    if (Left() < 8)
        return VFieldRead::Short;
    const std::uint32_t length = PeekU32(4);
    if (length > Left() - 8)
        return VFieldRead::Short;
    const std::uint8_t* start = bytes.data() + position + 8;
    data.assign(start, start + length);
    position += 8 + std::uint64_t{length};
    return VFieldRead::Ok;
}
