// The user's key of sealed passwords as the world leaves its file: made by the last release, copied back from a
// backup or another computer with the modes of the copying tools, refused, on a home that is read-only.

#include "calclib/options/OptionSecrets.h"
#include "calclib/options/VExportOptions.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A key of the user's and the password of FTP_PASSWORD as the last release sealed it with that key.
const std::string UserKeyBytes = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10"
                                 "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x20";
const std::wstring Password = L"пароль прошлой версии";
const std::wstring SealedByTheLastRelease =
    L"{protected}GNmVRrIvhEYxLXBMFc11V+Kyr4vWthR3oeWxMwTmw8AXWHMX9z58LMARtVDEx2UskImye6PGTdA=";

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Octal(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04o", mode);
    return text;
}

unsigned ModeOf(const fs::path& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Key folders of the test's own, the run's one again after it.
class OptionKeyFile : public testing::Test
{
protected:
    ~OptionKeyFile() override { SetOptionKeyFolder(std::string()); }

    // The user's key placed in the folder with the mode, as a copy leaves it; its path.
    static fs::path PlaceKey(const fs::path& folder, unsigned mode, const std::string& bytes = UserKeyBytes)
    {
        const fs::path key = folder / ".optionkey";
        std::ofstream(key, std::ios::binary) << bytes;
        fs::permissions(key, fs::perms(mode));
        return key;
    }
};
} // namespace

// The key file of the last release opens its passwords, whatever modes a copy gave it: a key that others may read
// is made private, with a warning that says so, and stays the same key.
TEST_F(OptionKeyFile, TheUsersOwnKeyOpensItsPasswordsAndIsMadePrivate)
{
    for (const unsigned mode : {0600u, 0400u, 0700u, 0640u, 0644u, 0660u, 0664u, 0666u, 0604u, 0755u})
    {
        SCOPED_TRACE(Octal(mode));
        const TempFolder folder;
        const fs::path key = PlaceKey(folder.Path(), mode);
        SetOptionKeyFolder(folder.Path().string());
        VLogCapture log;
        EXPECT_EQ(OpenOptionSecret(L"FTP_PASSWORD", SealedByTheLastRelease).value_or(L"не открыт"), Password);
        EXPECT_EQ(SealOptionSecret(L"FTP_PASSWORD", Password), SealedByTheLastRelease);
        EXPECT_EQ(ModeOf(key), mode & 0700);
        EXPECT_EQ(Read(key), UserKeyBytes);
        const std::vector<std::string> warnings = log.Texts(LogLevelWarn);
        if ((mode & 077) == 0)
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        else
        {
            EXPECT_EQ(warnings, std::vector<std::string>{"Файл ключа " + key.string() +
                                                         " был доступен другим пользователям (права " + Octal(mode) +
                                                         "): права изменены на " + Octal(mode & 0700)});
        }
    }
}

// A password the set cannot open here (its key file refused, or sealed with another key) stays in the option file
// as it was through every save that does not change it, and the set's warning says why; a password the user enters
// replaces it.
TEST_F(OptionKeyFile, APasswordThatCannotBeOpenedStaysInTheFileThroughASave)
{
    const TempFolder elsewhere;
    const fs::path planted = PlaceKey(elsewhere.Path(), 0600);
    struct Case
    {
        const char* name;
        void (*make)(const fs::path& folder, const fs::path& planted);
        // What the reason the password does not open says.
        std::wstring why;
    };
    const std::vector<Case> cases = {
        {"the key file a link",
         [](const fs::path& folder, const fs::path& planted) { fs::create_symlink(planted, folder / ".optionkey"); },
         L"стоит ссылка"},
        {"the key file damaged", [](const fs::path& folder, const fs::path&) { PlaceKey(folder, 0600, "12345"); },
         L".optionkey повреждён: в нём 5 байт"},
        {"another key", [](const fs::path& folder, const fs::path&) { PlaceKey(folder, 0600, std::string(32, 'k')); },
         L"запечатан другим ключом"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        c.make(folder.Path(), planted);
        SetOptionKeyFolder(folder.Path().string());
        std::wstring why;
        EXPECT_FALSE(OpenStoredPassword(L"FTP_PASSWORD", SealedByTheLastRelease, &why));
        EXPECT_NE(why.find(c.why), std::wstring::npos) << WStringToUtf8(why);
        const fs::path file = folder.Path() / ".exportoptions";
        const std::string sealedLine = "\r\nFTP_PASSWORD=" + WStringToUtf8(SealedByTheLastRelease) + "\r\n";
        std::ofstream(file, std::ios::binary) << "// c" << sealedLine << "FTP_USER=operator\r\n";
        {
            VLogCapture log;
            VExportOptions options(StringToWString(file.string()));
            EXPECT_EQ(options.GetVar(L"FTP_PASSWORD").GetValue(), L"");
            // The set's warning tells the same reason.
            const std::vector<std::string> warnings = log.Texts(LogLevelWarn);
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("FTP_PASSWORD не удалось расшифровать: " + WStringToUtf8(why)),
                      std::string::npos)
                << warnings[0];
            // The options editor sets every value it shows.
            options.GetVar(L"FTP_PASSWORD").SetValue(L"");
            options.GetVar(L"FTP_USER").SetValue(L"dispatcher");
        }
        const std::string written = Read(file);
        EXPECT_NE(written.find(sealedLine), std::string::npos) << written;
        EXPECT_NE(written.find("\r\nFTP_USER=dispatcher\r\n"), std::string::npos) << written;

        // With the user's key back the password opens.
        fs::remove(folder.Path() / ".optionkey");
        PlaceKey(folder.Path(), 0600);
        SetOptionKeyFolder(folder.Path().string());
        {
            VExportOptions options(StringToWString(file.string()));
            EXPECT_EQ(options.GetVar(L"FTP_PASSWORD").GetValue(), Password);
            options.GetVar(L"FTP_PASSWORD").SetValue(L"новый пароль");
        }
        const VExportOptions reread(StringToWString(file.string()));
        EXPECT_EQ(reread.GetVar(L"FTP_PASSWORD").GetValue(), L"новый пароль");
    }
}

// On a home that is read-only the user's key is read as it is, however open, with a warning; without one there a
// password cannot be sealed, and the error names the key file, while a sealed password just does not open.
TEST_F(OptionKeyFile, OnAReadOnlyHomeTheKeyIsReadAsItIs)
{
    SmallFileSystem disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const fs::path withKey = disk.Path() / "с ключом";
    const fs::path without = disk.Path() / "без ключа";
    fs::create_directories(withKey);
    fs::create_directories(without);
    const fs::path key = PlaceKey(withKey, 0644);
    ASSERT_TRUE(disk.MakeReadOnly());

    SetOptionKeyFolder(withKey.string());
    VLogCapture log;
    EXPECT_EQ(OpenOptionSecret(L"FTP_PASSWORD", SealedByTheLastRelease).value_or(L"не открыт"), Password);
    EXPECT_EQ(ModeOf(key), 0644u);
    const std::vector<std::string> warnings = log.Texts(LogLevelWarn);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Файл ключа " + key.string() +
                                    " доступен другим пользователям (права 0644), а изменить права не удалось: ",
                                0),
              0u)
        << warnings[0];

    SetOptionKeyFolder(without.string());
    EXPECT_FALSE(OpenOptionSecret(L"FTP_PASSWORD", SealedByTheLastRelease));
    std::string message;
    try
    {
        SealOptionSecret(L"FTP_PASSWORD", Password);
    }
    catch (const std::runtime_error& error)
    {
        message = error.what();
    }
    EXPECT_NE(message.find("Не удалось создать ключ защиты паролей: "), std::string::npos) << message;
    EXPECT_NE(message.find((without / ".optionkey").string()), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(fs::symlink_status(without / ".optionkey")));
}
