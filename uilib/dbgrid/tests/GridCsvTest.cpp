// The grid's CSV files: what a save writes a load reads back, row for row, whatever the values hold.

#include "uilib/dbgrid/GridCsv.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

TEST(GridCsv, SaveThenLoadGivesTheSameRows)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    const TempFolder folder;
    const std::wstring path = platform::ToWide(folder.Path() / "Таблица скоростей.csv");
    const std::wstring separator = GetListSeparator();
    const std::vector<std::wstring> titles = {L"ID", L"Название", L"Примечание"};
    // The cells cover what a CSV format can trip over: the separator inside a text, quotes, both
    // CR LF and a lone LF, spaces at the edges, an empty cell, 100000 characters in one cell, and
    // cells that are nothing but a quote or a separator.
    const VGridCsvRows rows = {
        {L"1", L"с разделителем " + separator + L" внутри", L"с \"кавычками\""},
        {L"2", L"строка\r\nи ещё\nодна", L"  пробелы по краям  "},
        {L"3", L"", std::wstring(100000, L'Ж')},
        {L"4", L"\"", separator},
    };
    ASSERT_TRUE(SaveGridCsv(path, titles, rows));
    const std::optional<VGridCsvRows> back = LoadGridCsv(path, titles);
    ASSERT_TRUE(back.has_value());
    const VGridCsvRows& expected = rows;
    // Equal sizes are required before the loops index the loaded rows.
    ASSERT_EQ(back->size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row)
        for (std::size_t col = 0; col < titles.size(); ++col)
            EXPECT_TRUE((*back)[row][col] == expected[row][col]) << "row " << row << ", column " << col << ": "
                                                                   << WStringToUtf8((*back)[row][col]).substr(0, 80);
}

TEST(GridCsv, AFileOfAnotherTableLoadsNothing)
{
    const TempFolder folder;
    const std::wstring path = platform::ToWide(folder.Path() / "a.csv");
    ASSERT_TRUE(SaveGridCsv(path, {L"ID", L"NAME"}, {{L"1", L"a"}}));
    // Titles are compared with regard to case, and their number must agree too.
    EXPECT_FALSE(LoadGridCsv(path, {L"ID", L"name"}).has_value());
    EXPECT_FALSE(LoadGridCsv(path, {L"ID"}).has_value());
    EXPECT_FALSE(LoadGridCsv(platform::ToWide(folder.Path() / "нет.csv"), {L"ID", L"NAME"}).has_value());
    const std::string separator = WStringToUtf8(GetListSeparator());
    // The last field opens a quote that is never closed, so the whole file is refused rather than
    // loaded in part.
    const std::wstring open =
        platform::ToWide(folder.Write("open.csv", "ID" + separator + "NAME\r\n1" + separator + "\"a\r\n"));
    EXPECT_FALSE(LoadGridCsv(open, {L"ID", L"NAME"}).has_value());
}

TEST(GridCsv, AFileThatCannotBeWrittenIsReported)
{
    const TempFolder folder;
    // A missing folder gives false, whereas two equal titles throw even though the file could be
    // written.
    EXPECT_FALSE(SaveGridCsv(platform::ToWide(folder.Path() / "нет папки" / "a.csv"), {L"ID"}, {{L"1"}}));
    EXPECT_THROW(SaveGridCsv(platform::ToWide(folder.Path() / "b.csv"), {L"ID", L"ID"}, {}), std::runtime_error);
}
