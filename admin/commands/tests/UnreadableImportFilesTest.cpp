// The admin program's readers of outside measurement files given one the system opens but refuses to read (a folder
// named like the file, as a damaged disk or share refuses a read part way) or one that cannot be opened: each tells
// the file as not read, with its own message, and takes nothing from it, instead of taking the lines read so far for
// the whole file or telling a file it could not open as one without records.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "admin/commands/AccelerationsImport.h"
#include "admin/commands/CsvToInm.h"
#include "admin/commands/TrolleyRideImport.h"
#include "admin/commands/TrolleyXyz.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"

TEST(UnreadableImportFiles, EveryReaderTellsTheFileAsNotReadAndTakesNothing)
{
    struct VReader
    {
        const char* name;
        const wchar_t* message;
        const wchar_t* notOpenedMessage;
        std::function<void(const std::wstring&)> read;
    };
    const VReader readers[] = {
        {"accelerations", L"Ошибка чтения файла ускорений", L"Ошибка чтения файла ускорений",
         [](const std::wstring& path) { ReadAxiomRows(path); }},
        {"CSV to INM", L"Не удалось прочитать файл", L"Не удалось открыть файл",
         [](const std::wstring& path) { ConvertCsvToInm(path, VCsvLayout::Rezoz); }},
        {"trolley ride", L"Не удалось прочитать файл", L"Не удалось прочитать файл",
         [](const std::wstring& path) { ReadTrolleyRecords(path, VTrolleyMaker::Ternav, false); }},
        {"reference points", L"Ошибка чтения файла эталонных точек", L"Ошибка чтения файла эталонных точек",
         [](const std::wstring& path) { ReadReferencePoints(path); }},
    };
    const TempFolder folder;
    const std::filesystem::path unreadable = folder.Path() / "не файл.csv";
    const std::filesystem::path missing = folder.Path() / "нет файла.csv";
    std::filesystem::create_directory(unreadable);
    for (const VReader& reader : readers)
        for (const auto& [path, message] : {std::pair{unreadable, reader.message}, {missing, reader.notOpenedMessage}})
        {
            SCOPED_TRACE(std::string(reader.name) + ": " + path.filename().string());
            try
            {
                reader.read(platform::ToWide(path));
                ADD_FAILURE() << "read";
            }
            catch (const VSimpleException& error)
            {
                EXPECT_EQ(error.what(), message);
            }
            EXPECT_FALSE(std::filesystem::exists(folder.Path() / "не файл.inm"));
            EXPECT_FALSE(std::filesystem::exists(folder.Path() / "нет файла.inm"));
        }
}
