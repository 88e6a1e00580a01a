// The folder options of the calculation table as a program has them: read from an option file that may still name
// drive paths, and made in the file system only when a user of the option asks for the folder.

#include "calclib/options/VCalcOptions.h"

#include "baselib/strlib/WholeFiles.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

TEST(FolderOptions, DrivePathsOfTheFileGiveTheDefaultsAndEveryFolderIsMadeAtItsFirstUse)
{
    const TempFolder folder;
    const fs::path own = folder.Path() / "обмен" / "выгрузка зазоров";
    struct Case
    {
        const wchar_t* key;
        std::wstring stored;
        bool drivePath;
    };
    const Case cases[] = {
        {L"RA_ZAZ_XML_FOLDER", L"D:\\EKASUI\\DATA\\ZAZOR\\", true},
        {L"RA_SLEEPERS_XML_FOLDER", L"d:/ekasui/data/sleepers", true},
        {L"RA_BEACONS_XML_FOLDER", L"E:\\Данные\\маячные метки\\", true},
        {L"RA_EXPORT_ZAZPPR_FOLDER", platform::ToWide(own), false},
    };
    const fs::path file = folder.Path() / ".calcoptions";
    {
        std::ofstream text(file, std::ios::binary);
        for (const Case& c : cases)
            text << "// Импорт от Радиоавионики : x\r\n"
                 << WStringToUtf8(c.key) << "=" << WStringToUtf8(c.stored) << "\r\n";
    }
    const std::wstring source = platform::ToWide(file);

    // The defaults are folders of the process's profile, which outlives the test: the test takes the folders it made
    // with it, so that a later run of it in the process finds them not made.
    struct VMadeFolders
    {
        std::vector<fs::path> paths;
        ~VMadeFolders()
        {
            for (const fs::path& path : paths)
            {
                std::error_code error;
                fs::remove_all(path, error);
            }
        }
    } madeByTest;
    VLogCapture log;
    auto options = std::make_unique<VCalcOptions>(source);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.key));
        const VOptionVar& var = options->GetVar(c.key);
        const std::wstring expected = c.drivePath ? var.GetDefault() : c.stored;
        if (c.drivePath)
            madeByTest.paths.push_back(platform::ToPath(expected));
        EXPECT_EQ(expected, var.GetValue());
        const std::wstring line = L"Файл конфигурации " + source + L": путь Windows " + c.stored + L" параметра " +
                                  c.key + L" недопустим, взято значение по умолчанию " + var.GetDefault() + L".";
        EXPECT_EQ(c.drivePath, log.Has(LogLevelWarn, line));

        // Neither the reading of the file nor the start-up of the suite's folders has made the folder.
        const fs::path made = platform::ToPath(expected);
        EXPECT_FALSE(fs::exists(made));
        EXPECT_EQ(expected, options->UseFolder(c.key));
        EXPECT_TRUE(fs::is_directory(made));
        if (c.drivePath)
        {
            EXPECT_FALSE(fs::exists(fs::current_path() / platform::ToPath(c.stored)));
        }
    }
    // The set rewrites its file as it goes: the next start reads the folder of this system.
    const std::wstring gaps = options->GetVar(L"RA_ZAZ_XML_FOLDER").GetDefault();
    options.reset();
    EXPECT_NE(std::string::npos,
              ReadWholeFile(file.string()).value().find("\r\nRA_ZAZ_XML_FOLDER=" + WStringToUtf8(gaps) + "\r\n"));
}
