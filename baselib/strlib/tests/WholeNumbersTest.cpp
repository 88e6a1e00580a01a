/*
 * Checks a table of texts against the 32-bit parser and two texts against the 8-bit one: leading
 * white space and one sign pass, while trailing characters or a value out of range give no number.
 */
#include "baselib/strlib/WholeNumbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

TEST(WholeNumbers, AreReadAsTheCLibraryReadsThemOverTheWholeText)
{
    const std::pair<const wchar_t*, std::optional<std::int32_t>> cases[] = {
        {L"12", 12},       {L"  12", 12},   {L"\t+12", 12},  {L"+12", 12},         {L"-12", -12},
        {L" -0", 0},       {L"12 ", {}},    {L"1 2", {}},    {L"+-1", {}},         {L"--1", {}},
        {L"+", {}},        {L"  ", {}},     {L"", {}},       {L"2147483648", {}},  {L"-2147483648", -2147483647 - 1},
        {L"12.0", {}},     {L"0x1A", {}},   {L"NULL", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseWholeInt32(text), expected) << text;
    EXPECT_EQ(ParseWholeInt8(L" +127"), 127);
    EXPECT_EQ(ParseWholeInt8(L"128"), std::nullopt);
}
