/*
 * Tests the answers that option sets derive from single values: the command that opens a report,
 * the folder reports are saved to, the size limit of export files and the sealing of passwords.
 * Most tests set options by key on a fresh set and then ask the method that reads them. A password
 * is plain text inside a set and sealed in its file; the last test follows one from a hand-written
 * file through a set's end into the rewritten file and back. Sealing relies on the user key, whose
 * folder has to be set before these tests run.
 */
#include "baselib/folders/tests/TemporaryScratch.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VExportOptions.h"

#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

#include "baselib/strlib/WholeFiles.h"
#include "calclib/options/OptionSecrets.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TEST(ReportOptions, OpenCommandFollowsTheOpenMode)
{
    struct Case
    {
        const wchar_t* mode;
        std::wstring command;
    };
    const std::vector<Case> cases = {
        {L"Определяется ОС", L"xdg-open \"%f\""},
        {L"В Microsoft Internet Explorer", L"x-www-browser \"%f\""},
        {L"В Microsoft Word", L"libreoffice --writer \"%f\""},
        {L"В Microsoft Excel", L"libreoffice --calc \"%f\""},
        {L"Встроенный просмотр", L""},
        {L"Произвольная команда", L"my-viewer --page=1 %f"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.mode));
        // A fresh set for each case, so no mode or command carries over from the one before.
        VBuildReportOptions options;
        // A mode text that is not among the choices must stop the case here; otherwise another
        // mode would be tested under its name.
        ASSERT_TRUE(options.GetVar(L"OPEN_MODE").SetValue(c.mode));
        // Set for every mode, which shows that only Произвольная команда uses it. The %f stays in
        // the answer unexpanded.
        options.GetVar(L"OPEN_COMMAND").SetValue(L"my-viewer --page=1 %f");
        EXPECT_EQ(c.command, options.GetOpenCommand());
    }
    // The custom mode with no command entered gives the same empty answer as the built-in viewer.
    VBuildReportOptions emptyCommand;
    emptyCommand.GetVar(L"OPEN_MODE").SetValue(L"Произвольная команда");
    EXPECT_EQ(L"", emptyCommand.GetOpenCommand());
}

TEST(ReportOptions, SaveFolderFollowsTheSaveMode)
{
    VBuildReportOptions options;
    // In the default mode the folder comes from VDirectory and SAVE_FOLDER plays no part.
    EXPECT_EQ(VDirectory::Instance().GetReportDir().GetFullName(), options.GetSaveFolder());
    options.GetVar(L"SAVE_MODE").SetValue(L"Спрашивать при сохранении");
    // The asking mode also answers with SAVE_FOLDER, which is still empty here; once it is filled,
    // both remaining modes return it.
    EXPECT_EQ(L"", options.GetSaveFolder());
    options.GetVar(L"SAVE_FOLDER").SetValue(L"/srv/отчёты");
    EXPECT_EQ(L"/srv/отчёты", options.GetSaveFolder());
    options.GetVar(L"SAVE_MODE").SetValue(L"В произвольную папку");
    EXPECT_EQ(L"/srv/отчёты", options.GetSaveFolder());
    // GetSaveFolder belongs to the base set, so it can be called on one without the report
    // options; it then raises an error instead of returning an empty folder.
    EXPECT_THROW(VOptionSet().GetSaveFolder(), std::runtime_error);
}

TEST(ExportOptions, FileSizeLimitCountsMegabytesOfAMillionBytes)
{
    // The limit is inclusive and counts 1,000,000 bytes to the megabyte: the default of 30 allows
    // 30,000,000 bytes and refuses one more. 31,457,280 is 30 times 1,048,576 and would pass with
    // binary megabytes. A limit of 0 allows just an empty file, -1 refuses even that, and 4000
    // gives 4,000,000,000, more than a signed 32-bit number holds.
    struct Case
    {
        const wchar_t* limit;
        std::uintmax_t bytes;
        bool allowed;
    };
    // nullptr keeps the default of the table.
    const std::vector<Case> cases = {
        {nullptr, 30'000'000, true},
        {nullptr, 30'000'001, false},
        {nullptr, 31'457'280, false},
        {L"5", 5'000'000, true},
        {L"5", 5'000'001, false},
        {L"0", 0, true},
        {L"0", 1, false},
        {L"-1", 0, false},
        {L"4000", 4'000'000'000, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.limit ? WStringToUtf8(c.limit) : "default") << " " << c.bytes);
        VExportOptions options;
        if (c.limit)
            options.GetVar(L"MAX_EXPORT_FILE_SIZE").SetValue(c.limit);
        EXPECT_EQ(c.allowed, options.AllowsFileSize(c.bytes));
    }
    VExportOptions unreadable;
    // The option accepts the text; the error comes when the limit is used, and the leading 30 is
    // not taken as the number.
    unreadable.GetVar(L"MAX_EXPORT_FILE_SIZE").SetValue(L"30 Мб");
    EXPECT_THROW(unreadable.AllowsFileSize(1), std::runtime_error);
}

TEST(OptionSecrets, SealedPasswordOpensAgainAndHidesTheText)
{
    const std::wstring sealed = SealOptionSecret(L"FTP_PASSWORD", L"MOLtixe пароль");
    EXPECT_TRUE(IsSealedOptionSecret(sealed));
    EXPECT_EQ(std::wstring::npos, sealed.find(L"MOLtixe"));
    // Equal key and text give equal sealed text, so writing an unchanged password again does not
    // alter the file's bytes.
    EXPECT_EQ(sealed, SealOptionSecret(L"FTP_PASSWORD", L"MOLtixe пароль"));
    // The option's key takes part in the sealing, which ties a sealed text to its own option.
    EXPECT_NE(sealed, SealOptionSecret(L"PU32_FTP_PASSWORD", L"MOLtixe пароль"));
    EXPECT_EQ(L"MOLtixe пароль", OpenOptionSecret(L"FTP_PASSWORD", sealed).value_or(L"?"));
    // Another option's key, a changed character or a broken text does not open.
    EXPECT_FALSE(OpenOptionSecret(L"PU32_FTP_PASSWORD", sealed));
    std::wstring changed = sealed;
    // An A becomes B and anything else becomes A, so the character differs whatever stood there.
    changed[changed.size() - 3] = changed[changed.size() - 3] == L'A' ? L'B' : L'A';
    EXPECT_FALSE(OpenOptionSecret(L"FTP_PASSWORD", changed));
    EXPECT_FALSE(OpenOptionSecret(L"FTP_PASSWORD", L"{protected}***"));
    EXPECT_FALSE(OpenOptionSecret(L"FTP_PASSWORD", L"MOLtixe"));
}

// The program carries no password: every password option is empty until the user enters one.
TEST(OptionSecrets, NoPasswordHasABuiltInValue)
{
    // Counted so that the test cannot pass by finding no password at all.
    std::size_t passwords = 0;
    const auto check = [&passwords](const char* name, const VOptionSet& set)
    {
        for (size_t i = 0; i < set.GetVarCount(); ++i)
        {
            const VOptionVar& var = set.GetVarAt(i);
            // Either sign is enough to be checked: a title with Пароль but ordinary storage gets
            // through to the expectations below and fails there.
            if (var.GetStorage() != VOptionStorage::Sealed && var.GetTitle().find(L"Пароль") == std::wstring::npos)
                continue;
            ++passwords;
            EXPECT_EQ(var.GetValue(), L"") << name << ": " << WStringToUtf8(var.GetKey());
            EXPECT_EQ(var.GetStorage(), VOptionStorage::Sealed) << name << ": " << WStringToUtf8(var.GetKey());
        }
    };
    check("calc", VCalcOptions());
    check("detect", VDetectOptions());
    check("report", VBuildReportOptions());
    check("export", VExportOptions());
    EXPECT_EQ(passwords, 6u);
}

TEST(OptionSecrets, ExportFileKeepsPasswordsSealed)
{
    const fs::path folder = TemporaryScratchPath("export-options-");
    fs::create_directories(folder);
    const std::wstring path = StringToWString((folder / ".exportoptions").string());
    {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the set reads it.
        std::ofstream(folder / ".exportoptions", std::ios::binary)
            << "// c\r\nFTP_PASSWORD=в открытом виде\r\nFTP_USER=operator\r\n";
        // A plain password in the file is accepted as it stands. Nothing calls Save: the set
        // writes the file when it goes at the closing brace.
        VExportOptions options(path);
        EXPECT_EQ(L"в открытом виде", options.GetVar(L"FTP_PASSWORD").GetValue());
    }
    const std::string written = ReadWholeFile((folder / ".exportoptions").string()).value();
    EXPECT_EQ(std::string::npos, written.find("в открытом виде"));
    EXPECT_EQ(std::string::npos, written.find("MOLtixe"));
    EXPECT_NE(std::string::npos, written.find("\r\nFTP_USER=operator\r\n"));
    EXPECT_NE(std::string::npos, written.find("\r\nFTP_PASSWORD={protected}"));
    // An empty password has nothing to hide.
    EXPECT_NE(std::string::npos, written.find("\r\nFTP_DIRECTORY=\r\n"));
    const VExportOptions reread(path);
    EXPECT_EQ(L"в открытом виде", reread.GetVar(L"FTP_PASSWORD").GetValue());
    EXPECT_EQ(L"", reread.GetVar(L"OVERSTEPS_FTP_PASSWORD").GetValue());

    // A password sealed with another user's key keeps the value the set had.
    std::istringstream foreign("OVERSTEPS_FTP_PASSWORD={protected}AAAAAAAAAAAAAAAAAAAAAAAAAAAA\n");
    VExportOptions options;
    // A value other than the empty default shows that the unreadable line neither clears the
    // option nor puts the sealed text in its place.
    options.GetVar(L"OVERSTEPS_FTP_PASSWORD").SetValue(L"current");
    foreign >> options;
    EXPECT_EQ(L"current", options.GetVar(L"OVERSTEPS_FTP_PASSWORD").GetValue());
    fs::remove_all(folder);
}
