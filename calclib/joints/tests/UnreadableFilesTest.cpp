#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/texttable/VExportImportTextFile.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/options/VBuildReportOptions.h"

// Every reader of a whole file given one the system opens but refuses to read (a folder named like the file, as a
// damaged disk or share refuses a read part way): the file is told as not read, as one that cannot be opened, and
// what the reader fills stays as it was, instead of the stream buffer's error passing its checks.
TEST(UnreadableFiles, EveryWholeFileReaderTellsTheFileAsNotRead)
{
    struct VReader
    {
        const char* name;
        // Reads the file: whether it was told as not read with nothing taken from it.
        std::function<bool(const std::filesystem::path&)> notRead;
    };
    const VReader readers[] = {
        {"picture",
         [](const std::filesystem::path& path)
         {
             VPicture picture;
             picture.index = 5;
             return !LoadPictureFromFile(picture, path, L"image/png", 1, 1, VDateTime{}, 2) && picture.index == 5 &&
                    picture.data.empty();
         }},
        {"column text table",
         [](const std::filesystem::path& path)
         {
             VExportImportTextFile table(platform::ToWide(path), VTextTableKind::ColumnText, L"Таблица");
             table.SetHeader({L"км"});
             table.AddRow({L"12"});
             return !table.Read() && table.GetRowCount() == 1;
         }},
        {"option file",
         [](const std::filesystem::path& path)
         { return VBuildReportOptions(platform::ToWide(path)).GetVar(L"OPEN_MODE").GetValue() == L"Определяется ОС"; }},
    };
    const TempFolder folder;
    const std::filesystem::path unreadable = folder.Path() / "не файл.csv";
    std::filesystem::create_directory(unreadable);
    for (const VReader& reader : readers)
    {
        bool notRead = false;
        EXPECT_NO_THROW(notRead = reader.notRead(unreadable)) << reader.name;
        EXPECT_TRUE(notRead) << reader.name;
    }
}
