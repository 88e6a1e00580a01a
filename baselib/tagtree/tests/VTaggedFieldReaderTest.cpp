#include <gtest/gtest.h>

#include <functional>

#include "baselib/tagtree/VTaggedFieldReader.h"
#include "baselib/tagtree/tests/TagBytes.h"

namespace
{

VBytes Speeds(std::uint32_t count)
{
    // Mask of categories 0 and 1, a zero word, their speeds 120 and 80, the rest zero.
    VBytes b;
    b.Add<std::uint32_t>(0xABECAE02).Add<std::uint32_t>(count).Add<std::uint16_t>(3).Add<std::uint16_t>(0);
    b.Add<std::int16_t>(120).Add<std::int16_t>(80);
    for (int i = 4; i < 18; ++i)
        b.Add<std::uint16_t>(0);
    return b;
}

VBytes DateTime()
{
    VBytes b;
    b.Time({2024, 5, 3, 17, 10, 20, 30, 400});
    return b;
}

// What one field read gives and how far it moves the position.
struct VReadCase
{
    const char* name;
    VBytes bytes;
    std::function<VFieldRead(VTaggedFieldReader&, std::wstring&)> read;
    VFieldRead expected;
    std::uint64_t consumed;
    std::wstring value; // the value read, as text
};

VFieldRead ReadText(VTaggedFieldReader& r, std::wstring& out)
{
    return r.GetString(out);
}

VFieldRead ReadTime(VTaggedFieldReader& r, std::wstring& out)
{
    VDateTime time;
    const VFieldRead read = r.GetDateTime(time);
    out = std::to_wstring(time.year) + L"-" + std::to_wstring(time.day) + L" " + std::to_wstring(time.millisecond);
    return read;
}

VFieldRead ReadSpeeds(VTaggedFieldReader& r, std::wstring& out)
{
    VSpeeds speeds;
    const VFieldRead read = r.GetSpeeds(speeds);
    out = std::to_wstring(speeds.GetSpeed(0).GetValue()) + L"/" + std::to_wstring(speeds.GetSpeed(1).GetValue());
    return read;
}

VFieldRead ReadByteString(VTaggedFieldReader& r, std::wstring& out)
{
    std::vector<std::uint8_t> data;
    const VFieldRead read = r.GetByteString(data);
    for (std::uint8_t byte : data)
        out += std::to_wstring(byte) + L";";
    return read;
}

} // namespace

// Readers that go on after a failed field rely on how far it moved the position: nothing for a field that
// runs past the bytes, the tag alone for another tag, the words read for a wrong inner word.
TEST(TaggedFieldReader, EachFieldKindReadsOrFailsWithItsFixedConsumption)
{
    const VBytes utf8 = VBytes()
                            .Add<std::uint32_t>(0xABECAE13)
                            .Add<std::uint32_t>(4)
                            .Add<std::uint8_t>(0xD0)
                            .Add<std::uint8_t>(0x9F)
                            .Add<std::uint8_t>('a')
                            .Add<std::uint8_t>('b');
    const VBytes utf16 =
        VBytes().Add<std::uint32_t>(0xABECAE01).Add<std::uint32_t>(2).Add<char16_t>(u'П').Add<char16_t>(u'ь');
    const VBytes bytes =
        VBytes().Add<std::uint32_t>(0xABECAE05).Add<std::uint32_t>(2).Add<std::uint8_t>(7).Add<std::uint8_t>(9);
    const VBytes otherTag = VBytes().Add<std::uint32_t>(0xABECAE10).Add<std::uint64_t>(0);
    std::vector<VReadCase> cases = {
        {"utf-8 text", utf8, ReadText, VFieldRead::Ok, 12, L"Пab"},
        {"utf-16 text", utf16, ReadText, VFieldRead::Ok, 12, L"Пь"},
        {"empty text", VBytes().Add<std::uint32_t>(0xABECAE13).Add<std::uint32_t>(0), ReadText, VFieldRead::Ok, 8, L""},
        {"text of another tag", otherTag, ReadText, VFieldRead::WrongTag, 4, L""},
        {"text body cut", VBytes(utf8).Cut(11), ReadText, VFieldRead::Short, 0, L""},
        {"utf-16 body cut", VBytes(utf16).Cut(11), ReadText, VFieldRead::Short, 0, L""},
        {"text without its count", VBytes(utf8).Cut(6), ReadText, VFieldRead::Short, 0, L""},
        {"text without a whole tag", VBytes(utf8).Cut(3), ReadText, VFieldRead::Short, 0, L""},
        {"date-time", DateTime(), ReadTime, VFieldRead::Ok, 20, L"2024-17 400"},
        {"date-time of another tag", otherTag, ReadTime, VFieldRead::WrongTag, 4, L"0-0 0"},
        {"date-time cut", DateTime().Cut(19), ReadTime, VFieldRead::Short, 0, L"0-0 0"},
        {"speeds", Speeds(18), ReadSpeeds, VFieldRead::Ok, 44, L"120/80"},
        {"speeds counting 17 words", Speeds(17), ReadSpeeds, VFieldRead::Malformed, 8, L"-1/-1"},
        {"speeds of another tag", otherTag, ReadSpeeds, VFieldRead::WrongTag, 4, L"-1/-1"},
        {"speeds cut", Speeds(18).Cut(43), ReadSpeeds, VFieldRead::Short, 0, L"-1/-1"},
        {"speeds without their count", Speeds(18).Cut(7), ReadSpeeds, VFieldRead::Short, 0, L"-1/-1"},
        {"byte string", bytes, ReadByteString, VFieldRead::Ok, 10, L"7;9;"},
        {"byte string cut", VBytes(bytes).Cut(9), ReadByteString, VFieldRead::Short, 0, L""},
        {"byte string of another tag", otherTag, ReadByteString, VFieldRead::WrongTag, 4, L""},
    };
    for (const VReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The field stands after two bytes of something else, which the position has passed.
        std::vector<std::uint8_t> data = {0xEE, 0xEE};
        data.insert(data.end(), c.bytes.bytes.begin(), c.bytes.bytes.end());
        std::uint64_t position = 2;
        VTaggedFieldReader reader(data, position);
        std::wstring value;
        EXPECT_EQ(c.read(reader, value), c.expected);
        EXPECT_EQ(position, 2 + c.consumed);
        EXPECT_EQ(value, c.value);
    }
}

TEST(TaggedFieldReader, RawReadsStopAtTheEndWithoutMoving)
{
    const std::vector<std::uint8_t> data = {1, 0, 0, 0, 2, 0};
    std::uint64_t position = 0;
    VTaggedFieldReader reader(data, position);
    std::uint32_t word = 0;
    EXPECT_TRUE(reader.Get(word));
    EXPECT_EQ(word, 1u);
    EXPECT_FALSE(reader.Get(word));
    EXPECT_EQ(position, 4u);
    std::uint16_t half = 0;
    EXPECT_TRUE(reader.Get(half));
    EXPECT_EQ(half, 2u);

    // A position already past the bytes leaves nothing to read.
    position = 100;
    EXPECT_EQ(reader.Left(), 0u);
    EXPECT_FALSE(reader.Get(half));
    std::wstring text;
    EXPECT_EQ(reader.GetString(text), VFieldRead::Short);
    EXPECT_EQ(position, 100u);
}
