// The settings files several programs change at once, over real files of the user's settings folder: each program's
// changes are made on the file as the others left it, and a file that cannot be read is told and kept.

#include "uilib/program/VSettingsFile.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/threads/tests/VTestThread.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/program/SettingsFile.h"

namespace
{
class SharedSettingsFile : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        std::filesystem::remove_all(File());
    }
    void TearDown() override { std::filesystem::remove_all(File()); }

    std::filesystem::path File() const { return platform::ToPath(path); }
    static std::wstring Read(const wxFileConfig& settings, const wchar_t* key)
    {
        return settings.Read(key, L"нет").ToStdWstring();
    }

    // A file of each test: the tests of the binary may run at once, in processes of their own.
    const std::wstring name =
        L".общие настройки " + platform::ToWide(testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::wstring path = VFileName(VDirectory::Instance().GetConfigDir(), name).GetFullName();
};
} // namespace

// Two programs with the file open at once, each writing its own keys and flushing after each one: every key of both
// is in the file at the end.
TEST_F(SharedSettingsFile, TwoProgramsWritingAtOnceKeepEachOthersKeys)
{
    constexpr int Count = 40;
    const auto writer = [this](const wchar_t* group)
    {
        const std::unique_ptr<wxFileConfig> settings = OpenSettingsFile(name.c_str());
        for (int i = 0; i < Count; ++i)
        {
            settings->Write(wxString(group) + "/ключ" + std::to_wstring(i), i);
            settings->Flush();
        }
    };
    VTestThread first(writer, L"/первая");
    VTestThread second(writer, L"/вторая программа");
    first.Join();
    second.Join();
    const std::unique_ptr<wxFileConfig> settings = OpenSettingsFile(name.c_str());
    for (int i = 0; i < Count; ++i)
    {
        EXPECT_EQ(settings->ReadLong(L"/первая/ключ" + std::to_wstring(i), -1), i) << i;
        EXPECT_EQ(settings->ReadLong(L"/вторая программа/ключ" + std::to_wstring(i), -1), i) << i;
    }
}

// What one program deletes and renames is deleted and renamed in the file another has written since, and that one's
// new keys and values stay; keys neither touched keep their text, variables in it unexpanded.
TEST_F(SharedSettingsFile, DeletionsAndRenamesAreMadeOnTheFileAsAnotherLeftIt)
{
    {
        const std::unique_ptr<wxFileConfig> start = OpenSettingsFile(name.c_str());
        start->Write("/базы/старая", "путь");
        start->Write("/базы/прежнее имя", "1");
        start->Write("/окно/ширина", 800);
        start->Write("/пароль", "$HOME\\$");
        start->Write("/удаляемая/ключ", "x");
    }
    const std::unique_ptr<wxFileConfig> first = OpenSettingsFile(name.c_str());
    const std::unique_ptr<wxFileConfig> second = OpenSettingsFile(name.c_str());
    second->Write("/базы/новая", "другой путь");
    second->Write("/окно/ширина", 1024);
    second->Flush();
    first->DeleteEntry("/базы/старая");
    first->SetPath("/базы");
    first->RenameEntry("прежнее имя", "новое имя");
    first->SetPath("/");
    first->DeleteGroup("/удаляемая");
    first->Write("/окно/высота", 600);
    first->Flush();

    const std::unique_ptr<wxFileConfig> after = OpenSettingsFile(name.c_str());
    EXPECT_EQ(Read(*after, L"/базы/старая"), L"нет");
    EXPECT_EQ(Read(*after, L"/базы/прежнее имя"), L"нет");
    EXPECT_EQ(Read(*after, L"/базы/новое имя"), L"1");
    EXPECT_EQ(Read(*after, L"/базы/новая"), L"другой путь");
    EXPECT_EQ(after->ReadLong(L"/окно/ширина", 0), 1024);
    EXPECT_EQ(after->ReadLong(L"/окно/высота", 0), 600);
    EXPECT_FALSE(after->HasGroup(L"/удаляемая"));
    EXPECT_EQ(ReadVerbatimSetting(*after, L"/пароль"), wxString("$HOME\\$"));
}

// A file the system refuses to read (a folder at its name refuses every read, as a damaged disk does part way) is
// told in the program log, read as empty and never written: the changes made meanwhile stay unwritten.
TEST_F(SharedSettingsFile, AFileThatCannotBeReadIsToldAndKept)
{
    std::filesystem::create_directory(File());
    std::filesystem::create_directory(File() / "внутри");
    const VLogCapture log;
    {
        const std::unique_ptr<wxFileConfig> settings = OpenSettingsFile(name.c_str());
        EXPECT_EQ(Read(*settings, L"/ключ"), L"нет");
        settings->Write("/ключ", "значение");
        EXPECT_FALSE(settings->Flush());
    }
    EXPECT_TRUE(log.HasStart(L"Не удалось прочитать файл " + path));
    EXPECT_TRUE(std::filesystem::is_directory(File() / "внутри"));
}

// A file the toolkit would not read as it is (a NUL byte of a damaged disk, the Windows Cyrillic code page, UTF-8 cut
// in the middle of a letter) is never made worse by a save beside it: every line it held is there afterwards, byte
// for byte, whether the new key was written in the file's own encoding or the file was told and kept.
TEST_F(SharedSettingsFile, ADamagedFileKeepsEveryLineItHeld)
{
    struct VCase
    {
        const char* kind;
        std::string bytes;
        bool written;
    };
    const std::vector<VCase> files = {
        {"NUL byte", std::string("[g]\na=1\0\xd0\xb1\nb=2\n", 14), false},
        {"cp1251", "[g]\nname=\xcf\xf0\xe8\xe2\xe5\xf2\nother=1\n", true},
        {"cut letter", "[g]\nname=\xd0\x9f\xd1\x80\xd0\xb8\nlast=\xd0", true},
    };
    for (const auto& [kind, bytes, written] : files)
    {
        std::ofstream(File(), std::ios::binary) << bytes;
        {
            const std::unique_ptr<wxFileConfig> settings = OpenSettingsFile(name.c_str());
            settings->Write("/new/key", "value");
            settings->Flush();
        }
        const std::optional<std::string> after = ReadWholeFile(File());
        ASSERT_TRUE(after) << kind;
        EXPECT_EQ(after->find("key=value") != std::string::npos, written) << kind;
        for (std::size_t start = 0; start < bytes.size();)
        {
            const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
            EXPECT_NE(after->find(bytes.substr(start, end - start)), std::string::npos) << kind << ": " << start;
            start = end + 1;
        }
    }
}

// A file of UTF-16 with its byte order mark (a Windows editor's "Unicode") is read, and written back as UTF-8 with the
// new key beside its own.
TEST_F(SharedSettingsFile, AFileOfUtf16IsReadAndWrittenBack)
{
    std::ofstream(File(), std::ios::binary) << std::string("\xff\xfe[\0g\0]\0\n\0a\0=\0\x34\x04\n\0", 20);
    {
        const std::unique_ptr<wxFileConfig> settings = OpenSettingsFile(name.c_str());
        EXPECT_EQ(Read(*settings, L"/g/a"), L"д");
        settings->Write("/new/key", "value");
        EXPECT_TRUE(settings->Flush());
    }
    const std::unique_ptr<wxFileConfig> after = OpenSettingsFile(name.c_str());
    EXPECT_EQ(Read(*after, L"/g/a"), L"д");
    EXPECT_EQ(Read(*after, L"/new/key"), L"value");
}
