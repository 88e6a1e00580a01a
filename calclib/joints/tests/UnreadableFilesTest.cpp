#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/VDebugSetting.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/texttable/VExportImportTextFile.h"
#include "calclib/dataset/VRailJaggyKm.h"
#include "calclib/joints/VPictureList.h"
#include "calclib/options/VBuildReportOptions.h"

// Every reader of a whole file, or of a file line by line, given one the system opens but refuses to read (a folder
// named like the file, as a damaged disk or share refuses a read part way): the file is told as not read, as one
// that cannot be opened, and what the reader fills stays as it was, instead of the stream buffer's error passing its
// checks or the lines read so far taken for the file.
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
        {"wave table of an amplitude file",
         [](const std::filesystem::path& path)
         {
             const std::filesystem::path page = path.parent_path() / "волны.html";
             try
             {
                 WriteWaveTableHtml(platform::ToWide(path), platform::ToWide(page));
             }
             catch (const VSimpleException& error)
             {
                 return error.what() == L"Не удалось прочитать файл" &&
                        !std::filesystem::exists(page);
             }
             return false;
         }},
        {"debug setting",
         [](const std::filesystem::path& path)
         {
             VLogCapture log;
             return !FindDebugSettingLine(path.string(), "DUMP").has_value() &&
                    log.HasStart(L"Не удалось прочитать файл настроек " + platform::ToWide(path));
         }},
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
