// The application account's password as the programs take it from the database descriptions: none for the
// first-run database, whose engine checks none (a database the last release made opens whatever the descriptions
// hold); sealed or in the clear for a server, and a server without one refused, saying where to set it, on every way
// of connecting (and of creating a database), before the server is asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/fileconf.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/WriteLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/OptionSecrets.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/ServerPassword.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/database/tests/DatabaseOpeningTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// The descriptions lines a user's computer may hold beside the database: none, one a user wrote in the clear, one
// sealed with another user's key.
const std::vector<std::string> PasswordLines = {"", "ApplicationPassword=Прежний пароль\n",
                                                "ApplicationPassword={protected}QUJDREVGR0hJSktMTU5PUA==\n"};

void WriteDescriptions(const fs::path& home, const std::string& text)
{
    fs::create_directories(home / "Vornek3" / "config");
    std::ofstream(home / "Vornek3" / "config" / ".databases") << text;
}
} // namespace

TEST(ApplicationPassword, AFirstRunDatabaseTheLastReleaseMadeOpensWhateverTheDescriptionsHold)
{
    for (const std::string& line : PasswordLines)
    {
        SCOPED_TRACE(line);
        const fs::path home = TemporaryScratchOf("last-release-first-run");
        const fs::path file = home / "Vornek3" / "data" / "vornek3.fdb";
        fs::create_directories(file.parent_path());
        // As the last release left it: made by the engine and written by a connection that gave the account's
        // password of that release, which the engine never checked (any word stands for it).
        StartInFreshProcess(home,
                            [&]
                            {
                                CreateEmbeddedDatabase(file.string(), "VELTA", TG_SQL_DIR);
                                VIBDatabase database;
                                database.ConnectEmbedded(file.c_str(), "VELTA", "прежний", VConnectLogging::Quiet);
                                VIBTransaction transaction;
                                database.StartTransaction(transaction);
                                database.ExecuteSqlWithParams(transaction,
                                                              "insert into adm_road (code, name) values ('98', ?)",
                                                              {MakeTextParam(std::wstring(L"Прежняя"))});
                                database.Commit(transaction);
                                return true;
                            });
        WriteDescriptions(home, "Database=" + WStringToUtf8(FirstRunText(home)) + "\n" + line);
        StartInFreshProcess(home,
                            [&]
                            {
                                int version = 0;
                                std::vector<std::wstring> roads;
                                return OpenFirstRunDatabase(FirstRunText(home), version, roads) &&
                                       Check(HasRoad(roads, L"Прежняя"), "the database of the last release");
                            });
        fs::remove_all(home);
    }
}

// A sealed password that does not open under the user's key (another user's) is no password not set: the refusal
// says it could not be opened, why, and where it is kept.
TEST(ApplicationPassword, AServerWithoutAPasswordIsRefusedOnEveryWayOfConnectingWithWhereToSetIt)
{
    const fs::path home = TemporaryScratchOf("no-application-password");
    fs::create_directories(home);
    SetOptionKeyFolder(home.string());
    std::ofstream(home / ".optionkey", std::ios::binary) << std::string(32, 'k');
    fs::permissions(home / ".optionkey", fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<std::string> lines = {PasswordLines[0], "ApplicationPassword=\n", PasswordLines[2]};
    const std::vector<std::function<void(const VApplicationDbAccount&)>> connections = {
        [](const VApplicationDbAccount& account)
        {
            VIBDatabase database;
            ConnectServerOrEmbedded(database, "localhost", "/var/tmp/нет такой базы.fdb", account.user,
                                    account.password, VConnectLogging::Quiet);
        },
        [](const VApplicationDbAccount& account)
        {
            VIBDatabase database;
            database.Connect("127.0.0.1", "/var/tmp/нет такой базы.fdb", account.user.c_str(),
                             account.password.c_str());
        },
        [](const VApplicationDbAccount& account)
        {
            VIBDatabase database;
            database.CreateDatabase("localhost", "/var/tmp/нет такой базы.fdb", account.user.c_str(),
                                    account.password.c_str());
        },
    };
    for (const std::string& line : lines)
    {
        SCOPED_TRACE(line);
        WriteDescriptions(home, line);
        VLogCapture log;
        const wxFileConfig descriptions(wxString(), wxString(),
                                        platform::ToWide(home / "Vornek3" / "config" / ".databases"), wxString(),
                                        wxCONFIG_USE_LOCAL_FILE);
        const VApplicationDbAccount account = ReadApplicationAccount(descriptions);
        EXPECT_EQ(account.password, "");
        const std::vector<std::string> warned = log.Texts(LogLevelWarn);
        EXPECT_EQ(
            std::any_of(warned.begin(), warned.end(),
                        [](const std::string& text)
                        { return text.find("не удалось открыть: он запечатан другим ключом") != std::string::npos; }),
            line == PasswordLines[2]);
        for (const auto& connect : connections)
        {
            std::wstring refusal;
            try
            {
                connect(account);
            }
            catch (const VException& error)
            {
                refusal = error.GetText();
            }
            const std::wstring headline = line == PasswordLines[2]
                                              ? L"Сохранённый пароль учётной записи VELTA для сервера "
                                              : L"Не задан пароль учётной записи VELTA для сервера ";
            EXPECT_NE(refusal.find(headline), std::wstring::npos) << WStringToUtf8(refusal);
            EXPECT_EQ(refusal.find(L"не удалось открыть: он запечатан другим ключом") != std::wstring::npos,
                      line == PasswordLines[2])
                << WStringToUtf8(refusal);
            EXPECT_NE(refusal.find(L"ключом ApplicationPassword в описаниях баз данных"), std::wstring::npos)
                << WStringToUtf8(refusal);
        }
    }
    SetApplicationPasswordUnopened(std::wstring());
    SetOptionKeyFolder(std::string());
    fs::remove_all(home);
}

TEST(ApplicationPassword, AStoredPasswordIsSealedAndReadBackAsAPasswordInTheClearIs)
{
    const fs::path home = TemporaryScratchOf("stored-application-password");
    SetOptionKeyFolder(home.string());
    const fs::path file = home / "Vornek3" / "config" / ".databases";
    WriteDescriptions(home, "ApplicationPassword=Пароль в открытом виде\n");
    {
        wxFileConfig descriptions(wxString(), wxString(), platform::ToWide(file), wxString(), wxCONFIG_USE_LOCAL_FILE);
        EXPECT_EQ(ReadApplicationAccount(descriptions).password, "Пароль в открытом виде");
        StoreApplicationPassword(descriptions, "Новый пароль 7");
    }
    EXPECT_EQ(ReadFileBytes(file).find("Новый пароль 7"), std::string::npos) << "never in the clear";
    const wxFileConfig descriptions(wxString(), wxString(), platform::ToWide(file), wxString(),
                                    wxCONFIG_USE_LOCAL_FILE);
    EXPECT_TRUE(IsSealedOptionSecret(descriptions.Read("ApplicationPassword", wxString()).ToStdWstring()));
    EXPECT_EQ(ReadApplicationAccount(descriptions).password, "Новый пароль 7");
    fs::remove_all(home);
}

TEST(ApplicationPassword, APasswordInTheClearIsTakenAsWrittenWithDollarsPercentsQuotesAndCyrillic)
{
    // Words a user chooses, written as the settings file writes them: none of them names an environment variable.
    ::setenv("TG_PASSWORD_PART", "подстановка", 1);
    for (const std::wstring password : {L"Пароль$HOME;\"x'", L"%TG_PASSWORD_PART%ё", L"${TG_PASSWORD_PART}",
                                        L"a\\$b", L"50%; и $"})
    {
        SCOPED_TRACE(WStringToUtf8(password));
        const fs::path file = TemporaryScratchOf("password-as-written.databases");
        {
            wxFileConfig written(wxEmptyString, wxEmptyString, platform::ToWide(file), wxEmptyString,
                                 wxCONFIG_USE_LOCAL_FILE);
            written.Write(L"ApplicationPassword", wxString(password));
            written.Write(L"ServicePassword", wxString(password));
        }
        const wxFileConfig descriptions(wxEmptyString, wxEmptyString, platform::ToWide(file), wxEmptyString,
                                        wxCONFIG_USE_LOCAL_FILE);
        EXPECT_EQ(ReadApplicationAccount(descriptions).password, WStringToUtf8(password));
        EXPECT_EQ(ReadServiceAccount(descriptions).password, WStringToUtf8(password));
        fs::remove(file);
    }
    ::unsetenv("TG_PASSWORD_PART");
}
