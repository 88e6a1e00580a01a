// "brenk install" run as the program is run, against the real server: the application user VELTA created with the
// administrator flag or given the flag, whole names compared, the exit codes of a missing server and of a server
// that refuses the change. The users are read back through the service manager; a user a test made is removed, and
// the server's own VELTA (of a computer where "brenk install" has run) is set aside for each test and given back.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/fileconf.h>

#include "baselib/folders/tests/EndedRun.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/threads/tests/VTestThread.h"
#include "brenk/ui/BrenkInstall.h"
#include "brenk/ui/tests/BrenkProcess.h"
#include "brenk/ui/tests/ServerUsers.h"
#include "brenk/ui/tests/VApplicationUserHold.h"
#include "calclib/options/OptionSecrets.h"
#include "dblib/dblib/DatabaseUsers.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/program/VSettingsFile.h"

namespace
{
// The application user's name is the product's own, and "VELT" is a part of that name: neither is the test's choice.
const std::string Velta = "VELTA";
const std::string Velt = "VELT";
// The other users are named after the test process: test runs at once on one server keep to their own.
const std::string VeltaPlus = Velta + std::to_string(::getpid());
const std::string Probe = "TGBRENKPROBE" + std::to_string(::getpid());

// Whether the user can attach to a database of the server with the password.
bool CanConnect(const std::string& user, const std::string& password, const std::string& path)
{
    try
    {
        VIBDatabase database;
        const auto settings = VTestDbSettings::FromEnvironment();
        database.Connect(settings.server.c_str(), path.c_str(), user.c_str(), password.c_str(), VConnectLogging::Quiet);
        database.Disconnect();
        return true;
    }
    catch (...)
    {
        return false;
    }
}
} // namespace

class BrenkInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = VTestDbSettings::FromEnvironment();
        SetServiceAdminAccount({settings.user, settings.password});
        // VELTA itself is the product's: the hold sets the server's own aside and gives it back after the test, and
        // puts back what a run ended in the middle left of it.
        hold.emplace();
        if (!hold->RefusedBecause().empty())
            GTEST_SKIP() << hold->RefusedBecause();
        // The other users are the tests' own: a run that was ended in the middle leaves them behind.
        if (FindServerUser(Velt))
            RemoveServerUser(Velt);
        for (const VListedUser& user : ListDatabaseUsers())
            if (MadeByEndedRun(user.name, Velta) || MadeByEndedRun(user.name, "TGBRENKPROBE"))
                RemoveServerUser(user.name);
        ASSERT_FALSE(FindServerUser(Velta));
        std::filesystem::create_directories(home.Path() / "Vornek3" / "config");
    }
    void TearDown() override
    {
        SetServiceAdminAccount({settings.user, settings.password});
        for (const std::string& user : made)
            if (FindServerUser(user))
                RemoveServerUser(user);
        hold.reset();
    }

    // The database list of the run: the service account and the application password.
    void WriteDescriptions(const std::string& lines)
    {
        std::ofstream(home.Path() / "Vornek3" / "config" / ".databases") << lines;
    }
    std::string Accounts(const std::string& serviceUser, const std::string& servicePassword) const
    {
        return "ServiceUser=" + serviceUser + "\nServicePassword=" + servicePassword +
               "\nApplicationPassword=Пароль 1\n";
    }
    VBrenkRun Install() { return RunBrenk({"install"}, home.Path()); }

    VTestDbSettings settings;
    TempFolder home;
    std::vector<std::string> made;
    std::optional<VApplicationUserHold> hold;
};

TEST_F(BrenkInstall, CreatesTheMissingUserWithTheFlagAndGivesAnExistingOneTheFlagKeepingItsPassword)
{
    // Users whose names hold the application user's name or a part of it are not that user.
    made = {Velt, VeltaPlus, Velta};
    AddServerUser(Velt, "x1", false);
    AddServerUser(VeltaPlus, "x2", false);
    WriteDescriptions(Accounts(settings.user, settings.password));

    const VBrenkRun created = Install();
    ASSERT_TRUE(created.ended);
    EXPECT_EQ(created.exitCode, InstallDone) << created.standardError;
    EXPECT_EQ(created.errorBoxes, 0);
    EXPECT_FALSE(created.otherWindow);
    const auto user = FindServerUser(Velta);
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->admin);
    EXPECT_FALSE(FindServerUser(Velt)->admin);

    // An existing user without the flag (of another workstation, or of the last release): the flag is set, the
    // password stays; a second run changes nothing. The descriptions' password does not open it: each run says so.
    RemoveServerUser(Velta);
    AddServerUser(Velta, "Старый", false);
    for (int run = 0; run < 2; ++run)
    {
        const VBrenkRun granted = Install();
        ASSERT_TRUE(granted.ended);
        EXPECT_EQ(granted.exitCode, InstallDone) << granted.standardError;
        EXPECT_EQ(granted.passwordBoxes, 1);
        EXPECT_TRUE(FindServerUser(Velta)->admin);
    }
    // Descriptions whose password opens it: nothing to tell.
    WriteDescriptions("ServiceUser=" + settings.user + "\nServicePassword=" + settings.password +
                      "\nApplicationPassword=Старый\n");
    const VBrenkRun matching = Install();
    ASSERT_TRUE(matching.ended);
    EXPECT_EQ(matching.exitCode, InstallDone) << matching.standardError;
    EXPECT_EQ(matching.passwordBoxes, 0);
    EXPECT_EQ(matching.standardError.find("Старый"), std::string::npos);
    VScratchDatabase scratch("brenk-install");
    EXPECT_TRUE(CanConnect(Velta, "Старый", scratch.Path()));
    EXPECT_FALSE(CanConnect(Velta, "Пароль 1", scratch.Path()));
}

TEST_F(BrenkInstall, WithoutALocalServerAcceptingTheAdministratorSaysSoAndEndsWithCode3)
{
    WriteDescriptions(Accounts(settings.user, settings.password + "-wrong"));
    const VBrenkRun run = Install();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, InstallNoLocalServer);
    EXPECT_EQ(run.errorBoxes, 1);
    EXPECT_FALSE(run.otherWindow);
    EXPECT_NE(run.standardError.find("Не найден локальный сервер баз данных! Если требуется работа с локальными "
                                     "базами, установите и запустите сервер и выполните команду 'brenk.exe install' "
                                     "для его настройки."),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(run.standardError.find(settings.password), std::string::npos);
    EXPECT_FALSE(FindServerUser(Velta));
}

// A service account that is no administrator: the server refuses to create the user, or to give it the flag.
TEST_F(BrenkInstall, AChangeTheServerRefusesEndsWithAnErrorCode)
{
    struct Case
    {
        std::string serviceUser;
        bool veltaExists;
    };
    for (const Case& refused : {Case{Probe, false}, Case{Velta, true}})
    {
        SCOPED_TRACE(refused.serviceUser);
        made = {refused.serviceUser};
        AddServerUser(refused.serviceUser, "pr0be", false);
        WriteDescriptions(Accounts(refused.serviceUser, "pr0be"));
        const VBrenkRun run = Install();
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, InstallFailed) << run.standardError;
        EXPECT_EQ(run.errorBoxes, 1);
        EXPECT_EQ(run.standardError.find("pr0be"), std::string::npos) << run.standardError;
        const auto velta = FindServerUser(Velta);
        EXPECT_EQ(velta.has_value(), refused.veltaExists);
        if (velta)
        {
            EXPECT_FALSE(velta->admin);
        }
        RemoveServerUser(refused.serviceUser);
    }
    made.clear();
}

// Descriptions without an application password: the user is created with a new random password, which is kept
// sealed in the descriptions, shown once and never written to the standard error; it opens the user's databases.
// A second run finds the user and leaves its password and the descriptions alone.
TEST_F(BrenkInstall, WithoutAnApplicationPasswordCreatesTheUserWithARandomOneKeptSealed)
{
    made = {Velta};
    WriteDescriptions("ServiceUser=" + settings.user + "\nServicePassword=" + settings.password + "\n");
    const VBrenkRun created = Install();
    ASSERT_TRUE(created.ended);
    EXPECT_EQ(created.exitCode, InstallDone) << created.standardError;
    EXPECT_EQ(created.errorBoxes, 0);
    EXPECT_EQ(created.passwordBoxes, 1);
    EXPECT_FALSE(created.otherWindow);
    ASSERT_TRUE(FindServerUser(Velta));

    const std::filesystem::path config = home.Path() / "Vornek3" / "config";
    SetOptionKeyFolder(config.string());
    const wxFileConfig descriptions(wxString(), wxString(), platform::ToWide(config / ".databases"), wxString(),
                                    wxCONFIG_USE_LOCAL_FILE);
    const std::wstring stored = descriptions.Read("ApplicationPassword", wxString()).ToStdWstring();
    EXPECT_TRUE(IsSealedOptionSecret(stored)) << "never in the clear";
    const std::string password = ReadApplicationAccount(descriptions).password;
    EXPECT_EQ(password.size(), 20u);
    EXPECT_EQ(created.standardError.find(password), std::string::npos);
    VScratchDatabase scratch("brenk-install-random");
    EXPECT_TRUE(CanConnect(Velta, password, scratch.Path()));

    const std::string before = ReadFileBytes(config / ".databases");
    const VBrenkRun again = Install();
    ASSERT_TRUE(again.ended);
    EXPECT_EQ(again.exitCode, InstallDone) << again.standardError;
    EXPECT_EQ(again.passwordBoxes, 0) << "the kept password opens the user";
    EXPECT_EQ(ReadFileBytes(config / ".databases"), before);
    EXPECT_TRUE(CanConnect(Velta, password, scratch.Path()));
}

// Another program registers databases in the descriptions while the install runs, each flushed at once: every one
// it wrote stays beside the password the install stores, which it never writes over them from what it read at its
// start. A file of the descriptions that cannot be read (a NUL byte in it) is never written over: no password is
// stored in it, and so no user is made with one nobody keeps.
TEST_F(BrenkInstall, TheDescriptionsKeepWhatAnotherProgramWritesWhileTheInstallRuns)
{
    made = {Velta};
    WriteDescriptions("ServiceUser=" + settings.user + "\nServicePassword=" + settings.password + "\n");
    const std::filesystem::path file = home.Path() / "Vornek3" / "config" / ".databases";
    std::atomic<bool> installing = true;
    int written = 0;
    VTestThread other(
        [&]
        {
            while (installing)
            {
                VSettingsFile registrations(platform::ToWide(file));
                registrations.Write(wxString::Format(L"/Database%d/Name", written), L"База другой программы");
                ASSERT_TRUE(registrations.Flush());
                ++written;
            }
        },
        "the other program");
    const VBrenkRun run = Install();
    installing = false;
    other.Join();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, InstallDone) << run.standardError;
    EXPECT_EQ(run.passwordBoxes, 1);
    const VSettingsFile descriptions(platform::ToWide(file));
    EXPECT_TRUE(descriptions.HasEntry("ApplicationPassword"));
    int kept = 0;
    for (int n = 0; n < written; ++n)
        kept += descriptions.HasEntry(wxString::Format(L"/Database%d/Name", n)) ? 1 : 0;
    EXPECT_EQ(kept, written);

    RemoveServerUser(Velta);
    const std::string unreadable = "ServiceUser=" + settings.user + "\nServicePassword=" + settings.password +
                                   "\n[Database0]\nName=" + std::string(1, '\0') + "\n";
    WriteDescriptions(unreadable);
    const VBrenkRun refused = Install();
    ASSERT_TRUE(refused.ended);
    EXPECT_NE(refused.exitCode, InstallDone) << refused.standardError;
    EXPECT_EQ(ReadFileBytes(file), unreadable);
    EXPECT_FALSE(FindServerUser(Velta));
}

// A sealed password that does not open (another user's key) is the user's still: the install refuses to make the user
// and leaves the descriptions as they were.
TEST_F(BrenkInstall, ASealedPasswordThatDoesNotOpenIsRefusedAndKept)
{
    made = {Velta};
    WriteDescriptions("ServiceUser=" + settings.user + "\nServicePassword=" + settings.password +
                      "\nApplicationPassword={protected}QUJDREVGR0hJSktMTU5PUA==\n");
    const std::filesystem::path file = home.Path() / "Vornek3" / "config" / ".databases";
    const std::string before = ReadFileBytes(file);
    const VBrenkRun run = Install();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, InstallFailed);
    EXPECT_EQ(run.errorBoxes, 1);
    EXPECT_EQ(run.passwordBoxes, 0);
    EXPECT_NE(run.standardError.find("не удалось открыть: "), std::string::npos) << run.standardError;
    EXPECT_FALSE(FindServerUser(Velta));
    EXPECT_EQ(ReadFileBytes(file), before);
}
