// The embedded database of a first start, each start a process of its own on a fresh home: made, registered and
// opened again without a server, its making shown while it lasts, and shared by two programs of the user at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/fileconf.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/EmbeddedLockFolder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/tests/DatabaseOpeningTestSupport.h"

namespace fs = std::filesystem;

TEST(EmbeddedFirstRun, IsCreatedRegisteredAndOpenedAgainWithoutAServer)
{
    const fs::path home = TemporaryScratchOf("admin-first-run");
    fs::create_directories(home);
    const std::wstring expected = L"Локальная база данных;;" +
                                  platform::ToWide(home / "Vornek3" / "data" / "vornek3.fdb") + L";" +
                                  platform::ToWide(home / "Vornek3" / "data") + L";2147483647;2147483647";
    const fs::path file = home / "Vornek3" / "data" / "vornek3.fdb";
    // The first start leaves a road of its own in the database, by which the next start knows it is the same one.
    StartInFreshProcess(
        home,
        [&]
        {
            int version = 0;
            std::vector<std::wstring> roads;
            return OpenFirstRunDatabase(expected, version, roads, L"Первая") && Check(version == 1395, "srv_version") &&
                   Check(fs::exists(OwnEmbeddedLockFolder() / "fb_init"), "own lock folder");
        });
    ASSERT_TRUE(fs::exists(file));
    {
        wxFileConfig written(wxString(), wxString(), platform::ToWide(home / "Vornek3" / "config" / ".databases"),
                             wxString(), wxCONFIG_USE_LOCAL_FILE);
        EXPECT_EQ(written.Read("Database", wxString()).ToStdWstring(), expected);
        // The account's password stays a setting of the program, not a line of the file.
        EXPECT_FALSE(written.HasEntry("ApplicationPassword"));
    }
    StartInFreshProcess(home,
                        [&]
                        {
                            int version = 0;
                            std::vector<std::wstring> roads;
                            return OpenFirstRunDatabase(expected, version, roads) &&
                                   Check(version == 1395, "srv_version again") &&
                                   Check(roads == std::vector<std::wstring>{L"Первая"}, "the same database");
                        });
    std::error_code error;
    fs::remove_all(home, error);
}

// The first start shows while it makes the database that it does, once, and the notice is
// released once the database is in place; a later start, which finds it, shows nothing.
TEST(EmbeddedFirstRun, TheMakingOfTheDatabaseIsShownWhileItLastsAndNotAgain)
{
    const fs::path home = TemporaryScratchOf("первый запуск показан");
    fs::create_directories(home);
    const fs::path file = home / "Vornek3" / "data" / "vornek3.fdb";
    const auto start = [&](int expectedNotices)
    {
        wxFileConfig descriptions(wxString(), wxString(),
                                  VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(),
                                  wxString(), wxCONFIG_USE_LOCAL_FILE);
        int notices = 0;
        bool fileWhileShown = true;
        const auto shown = std::make_shared<int>(0);
        std::wstring told;
        const VFirstRunTell tell{SetAsideBox(nullptr),
                                 [&](const std::wstring& text) -> std::shared_ptr<void>
                                 {
                                     ++notices;
                                     told = text;
                                     fileWhileShown = fs::exists(file);
                                     return shown;
                                 }};
        ReadOrCreateDatabaseDescription(descriptions, ReadApplicationAccount(descriptions), TG_SQL_DIR, tell);
        return Check(notices == expectedNotices, std::to_string(notices) + " notices") &&
               Check(shown.use_count() == 1, "the notice released") &&
               (expectedNotices == 0 ||
                (Check(!fileWhileShown, "shown before the file is in place") &&
                 Check(told.find(L"Создаётся база данных первого запуска") != std::wstring::npos,
                       WStringToString(told))));
    };
    StartInFreshProcess(home, [&] { return start(1) && Check(fs::exists(file), "the database made"); });
    fs::remove(home / "Vornek3" / "config" / ".databases");
    StartInFreshProcess(home, [&] { return start(0); });
    std::error_code error;
    fs::remove_all(home, error);
}

// Two programs of the user on the first-run database at once, each through the start's own open path: the first
// makes it and keeps its connection while the second opens it, each writes a road and reads the other's.
TEST(EmbeddedFirstRun, TwoProcessesOpenItAtOnceAndEachReadsWhatTheOtherWrote)
{
    const fs::path home = TemporaryScratchOf("два процесса");
    fs::create_directories(home);
    int firstWrote[2];
    int secondWrote[2];
    ASSERT_EQ(::pipe(firstWrote), 0);
    ASSERT_EQ(::pipe(secondWrote), 0);
    const auto openAndAdd = [](VIBDatabase& database, const std::wstring& code, const std::wstring& road)
    {
        wxFileConfig descriptions(wxString(), wxString(),
                                  VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(),
                                  wxString(), wxCONFIG_USE_LOCAL_FILE);
        const VApplicationDbAccount account = ReadApplicationAccount(descriptions);
        ConnectDescribedDatabase(nullptr, database,
                                 ParseDatabaseString(ReadOrCreateDatabaseDescription(
                                     descriptions, account, TG_SQL_DIR, VFirstRunTell{SetAsideBox(nullptr), {}})),
                                 account);
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        database.ExecuteSqlWithParams(transaction, "insert into adm_road (code, name) values (?, ?)",
                                      {MakeTextParam(code), MakeTextParam(road)});
        database.Commit(transaction);
    };
    const pid_t first = ForkStart(home,
                                  [&]
                                  {
                                      ::close(firstWrote[0]);
                                      ::close(secondWrote[1]);
                                      VIBDatabase database;
                                      openAndAdd(database, L"97", L"Первая");
                                      return Check(Tell(firstWrote[1]), "told the second") &&
                                             Check(Hear(secondWrote[0]), "the second wrote") &&
                                             Check(HasRoad(ReadRoadNames(database), L"Вторая"), "reads the second's");
                                  });
    const pid_t second = ForkStart(home,
                                   [&]
                                   {
                                       ::close(firstWrote[1]);
                                       ::close(secondWrote[0]);
                                       if (!Check(Hear(firstWrote[0]), "the first holds it"))
                                           return false;
                                       VIBDatabase database;
                                       openAndAdd(database, L"98", L"Вторая");
                                       return Check(HasRoad(ReadRoadNames(database), L"Первая"), "reads the first's") &&
                                              Check(Tell(secondWrote[1]), "told the first");
                                   });
    for (const int end : {firstWrote[0], firstWrote[1], secondWrote[0], secondWrote[1]})
        ::close(end);
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_EQ(ExitCode(first), 0);
    std::error_code error;
    fs::remove_all(home, error);
}

// Two programs started at once on a computer without a database: each makes or finds the one database, and both
// open it whole.
TEST(EmbeddedFirstRun, TwoFirstStartsAtOnceBothOpenTheOneWholeDatabase)
{
    const fs::path home = TemporaryScratchOf("два первых запуска");
    fs::create_directories(home);
    const fs::path data = home / "Vornek3" / "data";
    const std::wstring expected = L"Локальная база данных;;" + platform::ToWide(data / "vornek3.fdb") + L";" +
                                  platform::ToWide(data) + L";2147483647;2147483647";
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const auto start = [&]
    {
        ::close(go[1]);
        // Both wait for the same moment: the pipe's end closing.
        char byte = 0;
        if (!Check(::read(go[0], &byte, 1) == 0, "released"))
            return false;
        int version = 0;
        std::vector<std::wstring> roads;
        return OpenFirstRunDatabase(expected, version, roads) && Check(version == 1395, "a whole database");
    };
    const pid_t first = ForkStart(home, start);
    const pid_t second = ForkStart(home, start);
    ::close(go[0]);
    ::close(go[1]);
    EXPECT_EQ(ExitCode(first), 0);
    EXPECT_EQ(ExitCode(second), 0);
    std::error_code error;
    fs::remove_all(home, error);
}

// A home reached through a symbolic link (moved to another disk): the first start makes and opens the first-run
// database, the engine finding its character sets by the real path of its folder.
TEST(EmbeddedFirstRun, AHomeBehindASymbolicLinkMakesAndOpensIt)
{
    const fs::path real = TemporaryScratchOf("настоящий дом");
    const fs::path home = TemporaryScratchOf("дом по ссылке");
    fs::create_directories(real);
    fs::create_directory_symlink(real, home);
    StartInFreshProcess(home,
                        [&]
                        {
                            int version = 0;
                            std::vector<std::wstring> roads;
                            return OpenFirstRunDatabase(FirstRunText(home), version, roads, L"По ссылке") &&
                                   Check(version == 1395, "srv_version " + std::to_string(version)) &&
                                   Check(roads == std::vector<std::wstring>{L"По ссылке"}, "its road");
                        });
    EXPECT_TRUE(fs::exists(real / "Vornek3" / "data" / "vornek3.fdb"));
    std::error_code error;
    fs::remove(home, error);
    fs::remove_all(real, error);
}
