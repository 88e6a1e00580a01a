// The typed reads of a program's settings file over a real file of the user's settings folder: good values read,
// bad ones logged and read as absent (or as the default), missing ones read as absent without a line.

#include "uilib/program/SettingsFile.h"

#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
// The fixture writes one settings file with good, bad and empty values before each test, and the
// tests read it back through OpenSettingsFile. Each case notes the log's length, makes one typed
// read, then compares both the value and the log lines added since.
class SettingsFile : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        // Truncating drops what an earlier test or run left, so every test begins with the same
        // keys. The stream is closed when SetUp returns, before a test body opens the file.
        std::ofstream file(platform::ToPath(VFileName(VDirectory::Instance().GetConfigDir(), Name).GetFullName()),
                           std::ios::binary | std::ios::trunc);
        file << "whole=12\nnegative=-3\nsigned=+7\nlargest=2147483647\ntoo_large=99999999999\nword=первый\n"
                "fraction=1.5\nempty=\nyes_digit=1\nno_digit=0\nyes_word=Yes\nno_word=off\nmaybe=может быть\n";
    }

    // The lines the reads wrote into the program log.
    std::wstring LinesSince(std::size_t count) const
    {
        // Each record ends with a newline, so a second, unexpected line changes the text and fails
        // the comparison as a missing one does.
        std::wstring lines;
        for (std::size_t i = count; i < GetProgramLog().GetVisibleCount(); ++i)
            lines += GetProgramLog().GetVisibleRecord(i).GetText() + L"\n";
        return lines;
    }

    // SetUp and the tests must use the same name: OpenSettingsFile is given no folder, and the
    // file is written in the configuration folder.
    static constexpr const wchar_t* Name = L".settings_file_test";
};
} // namespace

TEST_F(SettingsFile, WholeNumbersReadGoodValuesAndLogBadOnes)
{
    const std::unique_ptr<wxFileConfig> settings = OpenSettingsFile(Name);
    struct Case
    {
        const wchar_t* key;
        std::optional<std::int32_t> expected;
        // The warning line, empty when none is written.
        std::wstring logged;
    };
    // The largest value is the top of std::int32_t, and 99999999999 lies beyond it. A key with an
    // empty value counts as bad and is logged with nothing after the colon, while a missing key
    // adds no line.
    const Case cases[] = {
        {L"whole", 12, L""},
        {L"negative", -3, L""},
        {L"signed", 7, L""},
        {L"largest", 2147483647, L""},
        {L"too_large", std::nullopt, L"Неверное значение настройки too_large: 99999999999"},
        {L"word", std::nullopt, L"Неверное значение настройки word: первый"},
        {L"fraction", std::nullopt, L"Неверное значение настройки fraction: 1.5"},
        {L"empty", std::nullopt, L"Неверное значение настройки empty: "},
        {L"missing", std::nullopt, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << wxString(c.key));
        const std::size_t before = GetProgramLog().GetVisibleCount();
        EXPECT_EQ(ReadWholeSetting(*settings, c.key), c.expected);
        EXPECT_EQ(LinesSince(before), c.logged.empty() ? L"" : c.logged + L"\n");
    }
}

TEST_F(SettingsFile, YesNoReadsDigitsAndWordsAndGivesTheDefaultOtherwise)
{
    const std::unique_ptr<wxFileConfig> settings = OpenSettingsFile(Name);
    struct Case
    {
        const wchar_t* key;
        bool fallback;
        bool expected;
        std::wstring logged;
    };
    // The good values have a default opposite to the expected answer, so returning the default
    // would fail. "maybe" runs with both defaults to show that the answer follows the default.
    const Case cases[] = {
        {L"yes_digit", false, true, L""},
        {L"no_digit", true, false, L""},
        {L"yes_word", false, true, L""},
        {L"no_word", true, false, L""},
        {L"maybe", true, true, L"Неверное значение настройки maybe: может быть"},
        {L"maybe", false, false, L"Неверное значение настройки maybe: может быть"},
        {L"missing", true, true, L""},
    };
    for (const Case& c : cases)
    {
        // The default is part of the trace because "maybe" occurs twice.
        SCOPED_TRACE(testing::Message() << wxString(c.key) << " " << c.fallback);
        const std::size_t before = GetProgramLog().GetVisibleCount();
        EXPECT_EQ(ReadYesNoSetting(*settings, c.key, c.fallback), c.expected);
        EXPECT_EQ(LinesSince(before), c.logged.empty() ? L"" : c.logged + L"\n");
    }
}
