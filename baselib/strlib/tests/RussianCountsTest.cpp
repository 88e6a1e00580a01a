#include "baselib/strlib/RussianCounts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
const VCountedNoun Rides{L"проезд", L"проезда", L"проездов"};
} // namespace

// Every count up to the thousands and past the teens of each hundred takes the form its last two digits ask for.
TEST(RussianCounts, TheFormFollowsTheLastTwoDigits)
{
    struct Case
    {
        std::uint64_t count;
        const wchar_t* text;
    };
    for (const Case& c :
         {Case{0, L"0 проездов"}, Case{1, L"1 проезд"}, Case{2, L"2 проезда"}, Case{4, L"4 проезда"},
          Case{5, L"5 проездов"}, Case{11, L"11 проездов"}, Case{12, L"12 проездов"}, Case{14, L"14 проездов"},
          Case{21, L"21 проезд"}, Case{22, L"22 проезда"}, Case{101, L"101 проезд"}, Case{111, L"111 проездов"},
          Case{112, L"112 проездов"}, Case{1004, L"1004 проезда"}, Case{UINT64_MAX, L"18446744073709551615 проездов"}})
        EXPECT_EQ(CountedText(c.count, Rides), c.text);
}

// A count below zero takes the form of its magnitude, the lowest one too.
TEST(RussianCounts, ANegativeCountTakesTheFormOfItsMagnitude)
{
    EXPECT_EQ(SignedCountedText(-2, Rides), L"-2 проезда");
    EXPECT_EQ(SignedCountedText(-11, Rides), L"-11 проездов");
    EXPECT_EQ(SignedCountedText(21, Rides), L"21 проезд");
    EXPECT_EQ(SignedCountedText(INT64_MIN, Rides), L"-9223372036854775808 проездов");
}

// A generator over the counts: the form depends on the count modulo 100 alone.
TEST(RussianCounts, CountsAHundredApartTakeOneForm)
{
    for (std::uint64_t count = 0; count < 100; ++count)
        for (std::uint64_t hundreds : {100u, 1000u, 123400u})
            EXPECT_EQ(CountedForm(count + hundreds, Rides), CountedForm(count, Rides)) << count + hundreds;
}

// Sizes in bytes, as a count of its own and after "из" or "до".
TEST(RussianCounts, ASizeInBytesTakesTheFormOfItsCase)
{
    EXPECT_EQ(ByteCountText(1), L"1 байт");
    EXPECT_EQ(ByteCountText(3), L"3 байта");
    EXPECT_EQ(ByteCountText(12), L"12 байт");
    EXPECT_EQ(ByteCountFromText(21), L"21 байта");
    EXPECT_EQ(ByteCountFromText(3), L"3 байт");
    EXPECT_EQ(ByteCountFromText(111), L"111 байт");
}
