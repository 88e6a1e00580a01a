/*
 * Checks how a date and time packed into 32 bits is split into padded text, without any calendar
 * check.
 */
#include "calclib/joints/PackedDateTime.h"

#include <gtest/gtest.h>

namespace
{
std::uint32_t Pack(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour, std::uint32_t minute)
{
    return year << 20 | month << 16 | day << 11 | hour << 6 | minute;
}
} // namespace

TEST(PackedDateTime, FieldsAreReadFromTheirBitsAndPadded)
{
    EXPECT_EQ(L"2019_05_12_10_33", PackedDateTimeText(Pack(2019, 5, 12, 10, 33)));
    // All bits set give each field its largest value, such as 2^12 - 1 = 4095 for the year.
    EXPECT_EQ(L"4095_15_31_31_63", PackedDateTimeText(0xffffffffu));
    EXPECT_EQ(L"   0_00_00_00_00", PackedDateTimeText(0));
}
