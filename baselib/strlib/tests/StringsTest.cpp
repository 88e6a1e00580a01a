/*
 * Checks the text conversions, number readers and small text helpers against literal bytes and
 * code points. Tests of the Strings fixture run with a UTF-8 character locale, while the
 * LocalCodePage tests set the C locale themselves to show that the narrow conversions give UTF-8
 * there too. Two decoders are held to different rules for broken input: one puts U+FFFD, the other
 * a question mark, and they resume at different bytes. The integer reader is also compared with a
 * standard stream over texts made from a fixed seed.
 */
#include "baselib/strlib/Strings.h"

#include "baselib/platform/PlatformLocale.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <clocale>
#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace
{
// The local code page of these tests is UTF-8, as on the workstations' Linux systems.
class Strings : public ::testing::Test
{
protected:
    // setlocale answers null when the system lacks the locale; the fatal assertion then keeps the
    // test body from running under the wrong one. The locale belongs to the whole process, hence
    // the reset in TearDown.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// The number of these in an expected text tells into how many broken pieces the decoder cut the
// bytes.
const std::wstring Fffd(1, wchar_t(0xFFFD));
}

TEST_F(Strings, Utf8DecodingReplacesEachBrokenSequence)
{
    struct Case
    {
        std::string bytes;
        std::wstring expected;
    };
    // A sequence cut off by the end gives one replacement for all its bytes (E2 82), but a
    // complete one with a forbidden value gives one per byte: E0 80 80 becomes three.
    const std::vector<Case> cases = {
        {"abc", L"abc"},
        {"\xD0\x81\xD0\xB6", L"Ёж"},
        {"\xE2\x84\x96", L"№"},
        {"\xF0\x9F\x98\x80", std::wstring(1, wchar_t(0x1F600))},
        {"\xC3\x41", Fffd},                         // the 41 is consumed with the broken pair
        {"\xE2\x82", Fffd},                         // truncated at the end
        {"\xE0\x80\x80", Fffd + Fffd + Fffd},       // overlong
        {"\xED\xA0\x80", Fffd + Fffd + Fffd},       // an encoded surrogate
        {"\xC0\x80", Fffd + Fffd},                  // invalid lead bytes
        {"\xF4\x90\x80\x80", Fffd + Fffd + Fffd + Fffd}, // above U+10FFFF
        {"\xFF", Fffd},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Utf8ToWString(c.bytes), c.expected);
    }
}

TEST_F(Strings, Utf8EncodingOfSurrogatesAndCodePoints)
{
    struct Case
    {
        std::wstring text;
        std::string expected;
    };
    // The pair joins as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, so both spellings give the same
    // four bytes. A lone high surrogate takes the next character with it, while a lone low one
    // leaves the B after it.
    const std::vector<Case> cases = {
        {L"Ёж№", "\xD0\x81\xD0\xB6\xE2\x84\x96"},
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"}, // a surrogate pair
        {std::wstring(1, wchar_t(0x1F600)), "\xF0\x9F\x98\x80"},            // the same as one code point
        {std::wstring{wchar_t(0xD83D), L'A'}, "\xEF\xBF\xBD"},              // lone high surrogate eats the A
        {std::wstring{wchar_t(0xD83D)}, "\xEF\xBF\xBD"},
        {std::wstring{wchar_t(0xDE00), L'B'}, "\xEF\xBF\xBD" "B"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        EXPECT_EQ(WStringToUtf8(c.text), c.expected);
    }
}

// Enough continuation bytes after a lead byte make a text pass; the encoded value is not judged.
// C0 80 passes here though Utf8ToWString turns it into two replacements. In the CP1251 word, CF
// asks for one continuation byte and F0 is none.
TEST_F(Strings, Utf8TestFollowsTheLeadBytesOnly)
{
    EXPECT_TRUE(IsUtf8Text(""));
    EXPECT_TRUE(IsUtf8Text("\xEF\xBB\xBF"));
    EXPECT_TRUE(IsUtf8Text("\xC0\x80")); // overlong, but shaped right
    EXPECT_TRUE(IsUtf8Text("\xD0\x9F\xD1\x80"));
    EXPECT_FALSE(IsUtf8Text("\xCF\xF0\xE8\xE2\xE5\xF2")); // "Привет" in CP1251
    EXPECT_FALSE(IsUtf8Text("\xE2\x82"));
}

TEST_F(Strings, BomIsStrippedOnlyWhenPresent)
{
    std::string withBom = "\xEF\xBB\xBFx";
    StripUtf8Bom(withBom);
    EXPECT_EQ(withBom, "x");
    // Two of the mark's three bytes are not a mark and stay.
    std::string shortText = "\xEF\xBB";
    StripUtf8Bom(shortText);
    EXPECT_EQ(shortText, "\xEF\xBB");
}

TEST_F(Strings, DecodeTextPicksUtf8OrCp1251)
{
    EXPECT_EQ(DecodeText("\xCF\xF0\xE8\xE2\xE5\xF2"), L"Привет");
    EXPECT_EQ(DecodeText("\xD0\x9F\xD1\x80"), L"Пр");
    // The mark decodes to U+FEFF like any character, so a caller that does not want it must strip
    // it from the bytes first.
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFok"), std::wstring(1, wchar_t(0xFEFF)) + L"ok");
}

TEST_F(Strings, Cp1251RoundTripAndUndefinedByte)
{
    EXPECT_EQ(Cp1251ToWString("\xA8\xB8\xB9"), L"Ёё№");
    EXPECT_EQ(Cp1251ToWString(""), L"");
    EXPECT_EQ(WStringToCp1251(L"Ёё№ ok"), "\xA8\xB8\xB9 ok");
    EXPECT_EQ(WStringToCp1251(L"中"), "?");
    try
    {
        Cp1251ToWString("a\x98z");
        FAIL() << "0x98 is not defined in CP1251";
    }
    catch (const std::runtime_error& e)
    {
        // rfind from position 0 tests for a prefix; the source line after the colon is left open,
        // so edits to the converter do not break the test.
        EXPECT_EQ(std::string(e.what()).rfind("iconv error Strings.cpp:", 0), 0u) << e.what();
    }
}

TEST_F(Strings, Cp1251WithReplacementLosesOnlyTheUndefinedByte)
{
    EXPECT_EQ(Cp1251ToWStringReplacing("\xC0\x98\xFF", L'?'), L"А?я");
    // The length 4 carries the zero byte into the string. The result ends before that byte, so the
    // C0 behind it does not show up.
    EXPECT_EQ(Cp1251ToWStringReplacing(std::string("ab\0\xC0", 4), L'?'), L"ab");
    EXPECT_EQ(Cp1251ToWStringReplacing("\xA8\xB9", wchar_t(0xFFFD)), Cp1251ToWString("\xA8\xB9"));
}

// Outside the fixture on purpose of the locale: under "C" the C library's own conversions would
// not read these bytes as UTF-8, yet all four functions must, in both directions.
TEST(LocalCodePage, IsUtf8AlsoUnderTheCLocale)
{
    // The locale every process starts with, and the one a program that never chooses one keeps.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    struct Case
    {
        std::wstring text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {L"ё№", "\xD1\x91\xE2\x84\x96"},
        {L"aё中", "a\xD1\x91\xE4\xB8\xAD"},
        {L"/tmp/журнал/a.log", "/tmp/\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB/a.log"},
        {std::wstring(1, wchar_t(0x1F600)), "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(WStringToString(c.text), c.bytes);
        EXPECT_EQ(StringToWString(c.bytes), c.text);
        EXPECT_EQ(CharsToWString(c.bytes.c_str()), c.text);
        EXPECT_EQ(WCharsToString(c.text.c_str()), c.bytes);
    }
}

TEST(LocalCodePage, BrokenBytesAndUnitsBecomeQuestionMarks)
{
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    EXPECT_EQ(StringToWString(std::string("ab\0cd", 5)), L"ab");
    // The literal is in two parts because a hex escape would take the b as one more digit.
    EXPECT_EQ(StringToWString("a\xFF" "b"), L"a?b");
    // Unlike Utf8ToWString, which consumes the 41 with the broken lead byte, this decoder resumes
    // right after the C3 and keeps the A.
    EXPECT_EQ(StringToWString("\xC3\x41"), L"?A");
    EXPECT_EQ(StringToWString("\xE0\x80\x80"), L"???");      // overlong
    EXPECT_EQ(StringToWString("\xCF\xF0\xE8 "), L"??? ");    // CP1251, not UTF-8
    EXPECT_EQ(StringToWString("x\xE2\x82"), L"x?");           // cut off: the lead byte goes, the rest is "?"
    EXPECT_EQ(WStringToString(std::wstring{L'a', wchar_t(0xD83D), L'b'}), "a?b");
    // 0x110000 is one past the last Unicode code point.
    EXPECT_EQ(WStringToString(std::wstring{wchar_t(0x110000)}), "?");
}

TEST_F(Strings, Utf16UnitsOfStoredText)
{
    const std::wstring text = L"Ж" + std::wstring(1, wchar_t(0x1F600));
    const std::u16string units = WStringToUtf16(text);
    // One unit for Ж and two for U+1F600. It must be fatal, since units 1 and 2 are indexed next.
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1], 0xD83D);
    EXPECT_EQ(units[2], 0xDE00);
    EXPECT_EQ(Utf16ToWString(units), text);
    EXPECT_EQ(Utf16ToWString(std::u16string(1, char16_t(0xDC00))), Fffd);
}

TEST_F(Strings, NumbersWithDecimalComma)
{
    EXPECT_DOUBLE_EQ(StringToDouble(L"3,14"), 3.14);
    EXPECT_DOUBLE_EQ(StringToDouble(L"-2.5e3"), -2500.0);
    EXPECT_TRUE(std::isinf(StringToDouble(L"inf")));
    // The whole text has to be a number: a second comma, a blank on either side or an exponent
    // without digits throws instead of giving the part read so far.
    for (const std::wstring bad : {L"1,2,3", L" 1", L"1 ", L"1e", L"", L"abc"})
    {
        SCOPED_TRACE(WStringToUtf8(bad));
        EXPECT_THROW(StringToDouble(bad), boost::bad_lexical_cast);
    }
}

// TextToInt reads the number at the front and answers 0 when there is none or it overflows, so its
// 0 does not tell a failure from a zero. LexicalCastToInt wants the whole text, refuses even a
// leading blank, and throws.
TEST_F(Strings, Integers)
{
    EXPECT_EQ(TextToInt(L"  42abc"), 42);
    EXPECT_EQ(TextToInt(L"abc"), 0);
    EXPECT_EQ(TextToInt(L"0012"), 12);
    EXPECT_EQ(TextToInt(L"999999999"), 999999999);
    EXPECT_EQ(TextToInt(L"2147483647"), 2147483647);
    EXPECT_EQ(TextToInt(L"2147483648"), 0);
    EXPECT_EQ(TextToInt(L"-5"), -5);
    EXPECT_EQ(LexicalCastToInt(L"+7"), 7);
    EXPECT_EQ(LexicalCastToInt(L"-2147483648"), -2147483648LL);
    for (const std::wstring bad : {L"+", L"", L" 7", L"7x", L"2147483648"})
    {
        SCOPED_TRACE(WStringToUtf8(bad));
        EXPECT_THROW(LexicalCastToInt(bad), boost::bad_lexical_cast);
    }
}

// Texts from a seed over signs, spaces, leading zeros, 9- and 10-digit values, overflow, other digits and endings read
// as the user locale's stream reads them, the digits too few to overflow as well.
TEST_F(Strings, IntegersReadAsTheUserLocaleStreamReadsThem)
{
    const auto streamed = [](const std::wstring& text)
    {
        std::wistringstream stream(text);
        stream.imbue(platform::UserLocale());
        std::int32_t value = 0;
        // On overflow the stream fails but stores the nearest limit in value, so the stream's
        // state decides: "2147483648" gives 0, not 2147483647.
        return stream >> value ? value : 0;
    };
    const std::vector<std::wstring> heads{L"", L"+", L"-", L" ", L"  -", L"\t", L"0", L"000"};
    // U+0661 and U+FF11 are digits of other scripts and U+00A0 is a no-break space; the ASCII "1"
    // instead lengthens the number and can push it into overflow.
    const std::vector<std::wstring> tails{L"", L" ", L"x", L".5", L",5", L"\u0661", L"\uFF11", L"\u00A0", L"1"};
    // A fixed seed makes a failing round come back on the next run.
    std::mt19937 random(20270102);
    for (int round = 0; round < 20000; ++round)
    {
        std::wstring digits;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i)
            digits += static_cast<wchar_t>(L'0' + random() % 10);
        // About one round in eight sits at the upper limit: 2147483646, 2147483647 or 2147483648.
        // With a minus in front, the last is the lowest value that fits.
        if (random() % 8 == 0)
            digits = std::to_wstring(2147483647LL + static_cast<long long>(random() % 3) - 1);
        const std::wstring text = heads[random() % heads.size()] + digits + tails[random() % tails.size()];
        SCOPED_TRACE(WStringToUtf8(text));
        EXPECT_EQ(TextToInt(text), streamed(text));
    }
    // Ten characters do not yet mean overflow: "0000000001" is 1 and "1000000000" fits.
    // "-2147483649", just below the lowest value, is listed because the random limits stop one
    // short of it.
    for (const std::wstring text : {L"", L"+", L"-", L" ", L"000000000", L"999999999", L"0000000001", L"1000000000",
                                    L"2147483647", L"2147483648", L"-2147483648", L"-2147483649", L"99999999999"})
    {
        SCOPED_TRACE(WStringToUtf8(text));
        EXPECT_EQ(TextToInt(text), streamed(text));
    }
}

TEST_F(Strings, TrimAndCharacterClasses)
{
    EXPECT_EQ(Trim(L" \t\r\n ab c \v\f"), L"ab c");
    EXPECT_EQ(Trim(L"   "), L"");
    // An empty text has no character to break the rule. Letters outside ASCII do break it, even
    // under the UTF-8 locale.
    EXPECT_TRUE(IsAlphaNumeric(L""));
    EXPECT_TRUE(IsAlphaNumeric(L"Az09"));
    EXPECT_FALSE(IsAlphaNumeric(L"a_b"));
    EXPECT_FALSE(IsAlphaNumeric(L"ж"));
}

TEST_F(Strings, WholeWordSearch)
{
    EXPECT_TRUE(WStringFindLocale(L"ис", L"ис"));
    EXPECT_TRUE(WStringFindLocale(L"ис путь", L"ис"));
    EXPECT_TRUE(WStringFindLocale(L"путь ис", L"ис"));
    EXPECT_TRUE(WStringFindLocale(L"список ис\tкм", L"ис"));
    // The word occurs inside "список" but with letters on both sides; a match needs a blank or the
    // text's edge there. An empty word is not found at all.
    EXPECT_FALSE(WStringFindLocale(L"список", L"ис"));
    EXPECT_FALSE(WStringFindLocale(L"ис", L""));
}
