/*
 * Checks the exact bytes that Write leaves on disk and what Read takes back from them. Expected
 * texts are put together from the byte-order mark and the list separator in force, so that no
 * fixed separator is built into them. The quoting test goes the whole round: write, read into a
 * second table, add a row, write again. Tests of refused calls also look at what the table or the
 * disk holds afterwards.
 */
#include "baselib/texttable/VExportImportTextFile.h"

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
class VExportImportTextFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "C.UTF-8");
        folder = TemporaryScratchPath(
            "texttable-", "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that ended before TearDown may have left files here; an old unknown.csv, for one,
        // would fail the test that expects none. An absent folder is no error for remove_all.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        separator = WStringToUtf8(GetListSeparator());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::wstring PathOf(const std::string& name) const { return StringToWString((folder / name).string()); }

    // The raw bytes, in binary mode so that the byte-order mark and each CR LF can be compared. A
    // file that cannot be opened gives an empty string, which then fails the comparison instead of
    // throwing.
    static std::string Read(const std::wstring& path)
    {
        std::ifstream in(WStringToString(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder;
    // The list separator as UTF-8, the form it has in the written bytes; the tests take the wide
    // form from GetListSeparator when they build titles or values.
    std::string separator;
};

const std::string BOM = "\xEF\xBB\xBF";
} // namespace

TEST_F(VExportImportTextFileTest, WritesTheHeaderAndRowsWithTheListSeparator)
{
    const std::wstring path = PathOf("quality.csv");
    VExportImportTextFile table(path, VTextTableKind::ColumnText, L"Качество");
    // Written in header order, not in the order of the sorted columns.
    table.SetHeader({L"Б", L"A"});
    table.AddRow({L"1", L"2"});
    table.AddRow({L"3", L"4"});
    EXPECT_EQ(table.GetRowCount(), 2u);
    ASSERT_TRUE(table.Write());
    // Latin A sorts before Cyrillic Б, so a writer that walked the sorted map would begin with A
    // and give the first row as 2, 1.
    EXPECT_EQ(Read(path), BOM + "Б" + separator + "A\r\n1" + separator + "2\r\n3" + separator + "4\r\n");
}

TEST_F(VExportImportTextFileTest, TableWithoutRowsIsTheHeaderAlone)
{
    const std::wstring path = PathOf("empty.csv");
    VExportImportTextFile table(path, VTextTableKind::ColumnText, L"");
    table.SetHeader({L"A", L"B", L"C"});
    ASSERT_TRUE(table.Write());
    EXPECT_EQ(Read(path), BOM + "A" + separator + "B" + separator + "C\r\n");
}

TEST_F(VExportImportTextFileTest, ValuesWithSeparatorsQuotesOrLineBreaksAreQuoted)
{
    const std::wstring sep = GetListSeparator();
    struct Case
    {
        std::wstring value;
        std::string written;
    };
    // The value "q" becomes three quotes, q, three quotes: one enclosing quote and one doubled
    // quote at each end. In a CR LF value the CR passes as it is and the LF becomes CR LF, hence
    // CR CR LF; reading has to drop just one CR to restore it. An empty value stays without
    // quotes.
    const std::vector<Case> cases = {
        {L"plain", "plain"},
        {L"x" + sep + L"y", "\"x" + separator + "y\""},
        {L"\"q\"", "\"\"\"q\"\"\""},
        {L"a\nb", "\"a\r\nb\""},
        {L"a\r\nb", "\"a\r\r\nb\""},
        {L"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.written));
        const std::wstring path = PathOf("quoted.csv");
        VExportImportTextFile table(path, VTextTableKind::ColumnText, L"");
        table.SetHeader({L"A", L"B" + sep + L"C"});
        table.AddRow({c.value, L"1"});
        ASSERT_TRUE(table.Write());
        EXPECT_EQ(Read(path), BOM + "A" + separator + "\"B" + separator + "C\"\r\n" + c.written + separator + "1\r\n");

        VExportImportTextFile back(path, VTextTableKind::ColumnText, L"");
        ASSERT_TRUE(back.Read());
        // A line break inside the quoted value must not start a second row. The row added next has
        // two values, so a second title split at its inner separator would make three titles and
        // AddRow would throw.
        ASSERT_EQ(back.GetRowCount(), 1u);
        // Writing what was read, with one more row, gives the same lines: title and value came back whole.
        back.AddRow({L"2", L"3"});
        ASSERT_TRUE(back.Write());
        EXPECT_EQ(Read(path), BOM + "A" + separator + "\"B" + separator + "C\"\r\n" + c.written + separator + "1\r\n2" +
                                  separator + "3\r\n");
    }
}

TEST_F(VExportImportTextFileTest, ReadRefusesMalformedFilesAndKeepsTheTable)
{
    const std::vector<std::string> texts = {
        "",                                          // no header line
        "A" + separator + "B\r\n\"open\r\n",         // a quote left open
        "A" + separator + "B\r\n\"x\"y" + separator + "1\r\n", // text after the closing quote
        "A" + separator + "B\r\n1\r\n",                // a row with fewer values
        "A\r\nx\"y\r\n",                               // a quote inside an unquoted value
    };
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(testing::PrintToString(text));
        // The unnamed stream is closed at the end of this statement, so the whole text is on disk
        // before Read opens the file.
        std::ofstream(WStringToString(PathOf("bad.csv")), std::ios::binary) << BOM << text;
        VExportImportTextFile table(PathOf("bad.csv"), VTextTableKind::ColumnText, L"");
        table.SetHeader({L"K"});
        table.AddRow({L"v"});
        EXPECT_FALSE(table.Read());
        // The count is that of the first title's column. Had Read taken over the header A, B
        // before refusing the short row, column A would be empty and the count 0.
        EXPECT_EQ(table.GetRowCount(), 1u);
    }
    VExportImportTextFile missing(PathOf("missing.csv"), VTextTableKind::ColumnText, L"");
    EXPECT_FALSE(missing.Read());
}

TEST_F(VExportImportTextFileTest, RepeatedTitleIsRefusedAndTheHeaderKept)
{
    const std::wstring path = PathOf("titles.csv");
    VExportImportTextFile table(path, VTextTableKind::ColumnText, L"");
    // Titles that differ in case alone are two titles, so this header is accepted.
    table.SetHeader({L"a", L"A"});
    try
    {
        table.SetHeader({L"A", L"B", L"A"});
        FAIL() << "a repeated title was accepted";
    }
    catch (const std::runtime_error& error)
    {
        // Searching backwards from position 0 can match at the start alone, so this tests a
        // prefix. The line number after the colon is left open, and edits to the throwing file do
        // not break the test.
        EXPECT_EQ(std::string(error.what())
                      .rfind("Заголовки столбцов должны быть уникальны [A] "
                             "VExportImportTextFile.cpp:",
                             0),
                  0u)
            << error.what();
    }
    ASSERT_TRUE(table.Write());
    EXPECT_EQ(Read(path), BOM + "a" + separator + "A\r\n");
}

TEST_F(VExportImportTextFileTest, RowOfTheWrongLengthIsRefused)
{
    VExportImportTextFile table(PathOf("rows.csv"), VTextTableKind::ColumnText, L"");
    table.SetHeader({L"A", L"B"});
    EXPECT_THROW(table.AddRow({L"1"}), std::runtime_error);
    EXPECT_THROW(table.AddRow({L"1", L"2", L"3"}), std::runtime_error);
    // The count looks at column A, which would hold a 1 if a refused row had been added value by
    // value before its length was checked.
    EXPECT_EQ(table.GetRowCount(), 0u);
}

TEST_F(VExportImportTextFileTest, NewHeaderKeepsTheGatheredValues)
{
    const std::wstring path = PathOf("reheaded.csv");
    VExportImportTextFile table(path, VTextTableKind::ColumnText, L"");
    table.SetHeader({L"A", L"B"});
    table.AddRow({L"1", L"2"});
    // C has no values: its fields are empty.
    table.SetHeader({L"B", L"C"});
    ASSERT_TRUE(table.Write());
    // Column B still holds its 2 though it moved from second to first place, and the 1 under A is
    // not written because A is no longer a title.
    EXPECT_EQ(Read(path), BOM + "B" + separator + "C\r\n2" + separator + "\r\n");
}

TEST_F(VExportImportTextFileTest, UnwritableFileAndUnknownKindWriteNothing)
{
    VExportImportTextFile missingFolder(PathOf("no/such/folder.csv"), VTextTableKind::ColumnText, L"");
    missingFolder.SetHeader({L"A"});
    EXPECT_FALSE(missingFolder.Write());

    const std::wstring path = PathOf("unknown.csv");
    // The enumeration has int as its underlying type, so 3 is a valid value of it that matches
    // neither named kind.
    VExportImportTextFile unknown(path, static_cast<VTextTableKind>(3), L"");
    unknown.SetHeader({L"A"});
    EXPECT_FALSE(unknown.Write());
    EXPECT_FALSE(std::filesystem::exists(WStringToString(path)));
}

TEST_F(VExportImportTextFileTest, HtmlKindWritesOnlyThePageHead)
{
    const std::wstring path = PathOf("quality.html");
    VExportImportTextFile table(path, VTextTableKind::HtmlHead, L"Качество файла");
    table.SetHeader({L"A"});
    table.AddRow({L"1"});
    ASSERT_TRUE(table.Write());
    const std::string text = Read(path);
    EXPECT_EQ(text.rfind(BOM + "<!DOCTYPE html>\r\n<head>\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("charset=utf-8"), std::string::npos) << text;
    EXPECT_NE(text.find("<title>Качество файла</title>\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("td.left, th.left { text-align: left }"), std::string::npos) << text;
    const std::string end = "</head>\r\n\r\n<body>\r\n";
    // The sizes are unsigned: with a shorter text the subtraction below would wrap round and
    // substr would throw, so the test stops here first.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    // The header and the row given above leave no table in the page.
    EXPECT_EQ(text.find("<table"), std::string::npos) << text;
}
