/*
 * Pins the line format of the logs from two sides: which lines are accepted as log lines, and what
 * records a reader makes of a sequence of them. Most acceptance cases overwrite a few characters
 * of one valid line at a fixed column. The record tests pass all their lines through a single
 * reader, because a continuation can only join a record that the same reader has already begun.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/strlib/Strings.h"
#include "ostif/VLogLineParser.h"

namespace
{
// The columns the cases rely on: year 0, month 5, day 8, hour 11, minute 14, second 17,
// milliseconds 20, level 25 to 27, level word 29 to 33, closing sign 34, text from 37.
const std::wstring Header = L"2024-02-03 04:05:06.007 [  3| info]  Текст";

// The header line with the characters from position `at` replaced.
std::wstring With(std::size_t at, const std::wstring& replacement)
{
    std::wstring line = Header;
    // Replaces as many characters as it inserts, so the later columns stay where they are.
    line.replace(at, replacement.size(), replacement);
    return line;
}

std::vector<VLogData::RecordPtr> Read(const std::vector<std::wstring>& lines)
{
    VLogData::Log log;
    const VLogData::LineFailureHandler none;
    VLogLineReader reader(log, none);
    for (const std::wstring& line : lines)
        reader.HandleLine(line);
    return log.records;
}
} // namespace

TEST(LogLineParser, AcceptsOnlyLinesOfTheWrittenLayout)
{
    struct Case
    {
        std::wstring line;
        bool accepted;
    };
    // Years run from 2000 to 2050 and levels are 1 to 4 or 100. The day is checked against 31
    // whatever the month, so 31 February passes. The level may be padded in front with blanks or
    // tabs but not behind, and the level word may be anything. A line that ends right at the
    // closing sign is long enough.
    const std::vector<Case> cases = {
        {Header, true},
        {With(34, L">"), true},
        {With(34, L")"), false},
        {L"2024-02-03 04:05:06.007 [  3| info]", true},
        {L"2024-02-03 04:05:06.007 [  3| info", false},
        {L"short", false},
        {L"", false},
        {With(4, L"/"), false},
        {With(10, L"T"), false},
        {With(19, L","), false},
        {With(23, L"_"), false},
        {With(28, L":"), false},
        {With(0, L"1999"), false},
        {With(0, L"2051"), false},
        {With(0, L"2000"), true},
        {With(0, L"2050"), true},
        {With(0, L"20a4"), false},
        {With(0, L" 024"), false},
        {With(5, L"00"), false},
        {With(5, L"13"), false},
        {With(5, L"02-31"), true},
        {With(8, L"00"), false},
        {With(8, L"32"), false},
        {With(11, L"24"), false},
        {With(14, L"60"), false},
        {With(17, L"60"), false},
        {With(11, L"23:59:59.999"), true},
        {With(20, L"0x7"), false},
        {With(25, L"  1"), true},
        {With(25, L"  4"), true},
        {With(25, L"100"), true},
        {With(25, L"  0"), false},
        {With(25, L"  5"), false},
        {With(25, L" 99"), false},
        {With(25, L"1  "), false},
        {With(25, L"\t\t2"), true},
        {With(25, L"1 2"), true},
        {With(25, L"  x"), false},
        {With(29, L"     "), true},
        {With(29, L"какой"), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.line));
        EXPECT_EQ(IsLogLine(PrepareLogLine(c.line)), c.accepted);
    }
}

TEST(LogLineParser, PreparationDropsTheMarkAndTrailingWhiteSpaceOnly)
{
    EXPECT_EQ(PrepareLogLine(L"\uFEFFab  \t\r"), L"ab");
    EXPECT_EQ(PrepareLogLine(L"  ab"), L"  ab");
    EXPECT_EQ(PrepareLogLine(L"\r"), L"");
    // The mark is dropped only at the start; at the end it does not count as white space.
    EXPECT_EQ(PrepareLogLine(L"a\uFEFF"), L"a\uFEFF");
}

TEST(LogLineParser, HeaderFillsEveryField)
{
    const auto records = Read({L"\uFEFF2031-12-30 23:58:57.654 [  1|error]     отступ остаётся  \r"});
    ASSERT_EQ(records.size(), 1u);
    const VLogData::LogRecord& record = *records[0];
    EXPECT_EQ(record.time.year, 2031);
    EXPECT_EQ(record.time.month, 12);
    // The line carries no weekday and none is worked out: 30 December 2031 is a Tuesday, yet the
    // field stays 0.
    EXPECT_EQ(record.time.dayOfWeek, 0);
    EXPECT_EQ(record.time.day, 30);
    EXPECT_EQ(record.time.hour, 23);
    EXPECT_EQ(record.time.minute, 58);
    EXPECT_EQ(record.time.second, 57);
    EXPECT_EQ(record.time.millisecond, 654);
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.index, 0);
    // Two of the five blanks after the bracket belong to the layout; the other three are the
    // text's own indent and stay.
    EXPECT_EQ(record.text, L"   отступ остаётся");
}

TEST(LogLineParser, ContinuationsJoinAndOnlyHeadersCount)
{
    const auto records = Read({
        L"2024-02-03 04:05:06.007 [  3| info>  нет записи для продолжения",
        L"2024-02-03 04:05:06.007 [  2| warn]  первая",
        L"2024-02-03 04:05:06.007 [  2| warn>  вторая",
        L"мусор между строками",
        L"2024-02-03 04:05:06.007 [  2| warn>  третья",
        L"2024-02-03 04:05:07.000 [100|     ]  select 1",
    });
    // The leading continuation has no record to join and is dropped. The junk line neither ends
    // the open record nor takes an index, so the third part still joins and the next header gets
    // index 1.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->index, 0);
    EXPECT_EQ(records[0]->text, L"первая \r\nвторая \r\nтретья");
    EXPECT_EQ(records[1]->index, 1);
    EXPECT_EQ(records[1]->level, 100);
}

// The writer puts "]  " before an empty text; the record is kept with an empty text.
TEST(LogLineParser, RecordWithEmptyTextIsKept)
{
    // Once the trailing blanks are cut, the first line ends at its closing bracket and must still
    // pass as a header.
    const auto records = Read({L"2024-02-03 04:05:06.007 [  4|debug]  ", L"2024-02-03 04:05:06.008 [  4|debug]  x"});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->text, L"");
    EXPECT_EQ(records[1]->index, 1);
}
