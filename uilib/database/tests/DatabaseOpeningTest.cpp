// The main window's way to its database: the embedded database of a first start (each start a process of its
// own on a fresh home, the engine's lock files in that home), and the update offer and the maintenance reminders
// on small databases of the real server made by the test, answered through the boxes and dialogs they show.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <locale>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/filedlg.h>

#include <ibase.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/FirstRunSetAside.h"
#include "uilib/database/VUpdateDBDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"
#include "uilib/trees/VDirectionTree.h"

namespace fs = std::filesystem;

namespace
{
std::string Unique(const std::string& stem)
{
    return stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device()());
}

// What a cut-off creation left at the first-run database's place, in a new home of the test's own: the home, the
// database's folder, the file and what the file holds.
struct VHalfMadeFirstRun
{
    fs::path home;
    fs::path data;
    fs::path file;
    std::string remains;
};

VHalfMadeFirstRun LeaveHalfMadeFirstRun(const std::string& stem)
{
    const fs::path home = fs::temp_directory_path() / Unique(stem);
    const VHalfMadeFirstRun place{home, home / "Vornek3" / "data", home / "Vornek3" / "data" / "vornek3.fdb",
                                  std::string(8192, 'x')};
    fs::create_directories(place.data);
    std::ofstream(place.file, std::ios::binary) << place.remains;
    return place;
}

bool Check(bool condition, const std::string& what)
{
    if (!condition)
        std::cerr << "failed: " << what << std::endl;
    return condition;
}

// How a child process started by the test leaves the embedded engine.
enum class VEngineEnd
{
    // fb_shutdown: the engine detaches and unloads.
    ShutDown,
    // The process ends with the engine as it is, as a program killed after its work. After an action of the
    // embedded service manager, the engine goes on in a thread of its own that fb_shutdown does not wait for:
    // unloaded under it, the process dies by SIGSEGV at an address of the unloaded engine.
    Left
};

// Runs the start in a child process whose HOME is the folder, without FIREBIRD_LOCK; the child exits 0 when the
// start returns true. It leaves without the toolkit's clean-up, which belongs to the parent's display connection.
void StartInFreshProcess(const fs::path& home, const std::function<bool()>& start,
                         VEngineEnd engineEnd = VEngineEnd::ShutDown)
{
    const auto child = [&]
    {
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("FIREBIRD_LOCK");
        int code = 1;
        try
        {
            code = start() ? 0 : 1;
        }
        catch (...)
        {
            std::cerr << WStringToString(CurrentErrorText(VErrorText::FullText)) << std::endl;
        }
        if (engineEnd == VEngineEnd::ShutDown)
            fb_shutdown(0, fb_shutrsn_app_stopped);
        std::cerr.flush();
        std::_Exit(code);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// What a start does with the descriptions: read or create, then connect; the structure version and the roads.
bool OpenFirstRunDatabase(const std::wstring& expectedText, int& version, std::vector<std::wstring>& roads,
                          const std::wstring& addRoad = {})
{
    wxFileConfig descriptions(wxString(), wxString(),
                              VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(), wxString(),
                              wxCONFIG_USE_LOCAL_FILE);
    const VApplicationDbAccount account = ReadApplicationAccount(descriptions);
    const std::wstring text =
        ReadOrCreateDatabaseDescription(descriptions, account, TG_SQL_DIR, VFirstRunTell{SetAsideBox(nullptr), {}});
    if (!Check(text == expectedText, "registered " + WStringToString(text)))
        return false;
    VIBDatabase database;
    ConnectDescribedDatabase(nullptr, database, ParseDatabaseString(text), account);
    if (!Check(database.IsConnected() && database.GetServer().empty(), "connected through the engine"))
        return false;
    version = database.GetDbVersion();
    if (!addRoad.empty())
    {
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        database.ExecuteSqlWithParams(transaction, "insert into adm_road (code, name) values ('99', ?)",
                                      {MakeTextParam(addRoad)});
        database.Commit(transaction);
    }
    roads = ReadRoadNames(database);
    return true;
}
} // namespace

TEST(EmbeddedFirstRun, IsCreatedRegisteredAndOpenedAgainWithoutAServer)
{
    const fs::path home = fs::temp_directory_path() / Unique("admin-first-run");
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
                   Check(fs::exists(home / "Vornek3" / "temp" / "firebird" / "fb_init"), "own lock folder");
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
    const fs::path home = fs::temp_directory_path() / Unique("первый запуск показан");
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

namespace
{
// Forks a process that runs the start with HOME in the folder, without FIREBIRD_LOCK; it exits 0 when the start
// returns true. The caller waits for it.
pid_t ForkStart(const fs::path& home, const std::function<bool()>& start)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("FIREBIRD_LOCK");
    int code = 1;
    try
    {
        code = start() ? 0 : 1;
    }
    catch (...)
    {
        std::cerr << WStringToString(CurrentErrorText(VErrorText::FullText)) << std::endl;
    }
    fb_shutdown(0, fb_shutrsn_app_stopped);
    std::cerr.flush();
    std::_Exit(code);
}

int ExitCode(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// One byte through the pipe: what the other process waits for. A peer that ended without it gives false.
bool Tell(int pipe)
{
    return ::write(pipe, "x", 1) == 1;
}
bool Hear(int pipe)
{
    char byte = 0;
    return ::read(pipe, &byte, 1) == 1;
}

// A program of the home that connects to the database its descriptions name, says so through the first pipe and
// holds the connection until the second pipe ends.
bool HoldDescribedDatabase(int told, int done)
{
    wxFileConfig descriptions(wxString(), wxString(),
                              VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(), wxString(),
                              wxCONFIG_USE_LOCAL_FILE);
    const VApplicationDbAccount account = ReadApplicationAccount(descriptions);
    VIBDatabase database;
    ConnectDescribedDatabase(nullptr, database,
                             ParseDatabaseString(descriptions.Read("Database", wxString()).ToStdWstring()), account);
    return Check(database.IsConnected(), "the program holds the file") && Tell(told) && !Hear(done);
}

bool HasRoad(const std::vector<std::wstring>& roads, const std::wstring& road)
{
    return std::find(roads.begin(), roads.end(), road) != roads.end();
}

// One box was shown, the warning of a first-run file set aside, and it names the file and where it went.
bool TellsSetAside(const VModalDialogRecorder& boxes, const fs::path& file, const fs::path& aside)
{
    if (!Check(boxes.GetDialogs().size() == 1, std::to_string(boxes.GetDialogs().size()) + " boxes"))
        return false;
    const VShownDialog& box = boxes.GetDialogs().front();
    const std::wstring message = box.message.ToStdWstring();
    return Check(box.title == L"База данных первого запуска отложена", box.title.utf8_string()) &&
           Check((box.style & wxICON_WARNING) != 0, "a warning") &&
           Check(message.find(L"Файл базы данных первого запуска " + platform::ToWide(file) + L" ") !=
                         std::wstring::npos &&
                     message.find(L"переименован в " + platform::ToWide(aside) + L";") != std::wstring::npos,
                 box.message.utf8_string());
}
} // namespace

// Two programs of the user on the first-run database at once, each through the start's own open path: the first
// makes it and keeps its connection while the second opens it, each writes a road and reads the other's.
TEST(EmbeddedFirstRun, TwoProcessesOpenItAtOnceAndEachReadsWhatTheOtherWrote)
{
    const fs::path home = fs::temp_directory_path() / Unique("два процесса");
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
    const fs::path home = fs::temp_directory_path() / Unique("два первых запуска");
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

// A program that holds the first-run database without the suite's claim of it: isql-fb or a program of an older
// release in the engine's default mode on the user's lock folder, which holds the file alone, or isql-fb given the
// user's engine folder (FIREBIRD, Classic mode) but a lock folder of its own, whose lock table no program shares. The
// next start says so in Russian and what to do, not in the engine's words, and never opens the file beside it. Given
// the user's lock folder as well, isql-fb works through the programs' lock table, and the start shares the file.
TEST(EmbeddedFirstRun, AFileHeldByAProgramThatDoesNotShareItIsToldInRussian)
{
    struct Case
    {
        const char* name;
        bool userEngineFolder;
        const char* lockFolder;
        bool shared;
        // The start finds no description (the file ".databases" lost) and judges the file at the first-run path.
        bool descriptionsLost = false;
        // A program of the home holds the file, with its claim, before the holder comes.
        bool besideAProgram = false;
    };
    for (const Case& holding :
         {Case{"alone, the engine's default mode", false, "Vornek3/temp/firebird", false},
          Case{"alone, at a start without descriptions", false, "Vornek3/temp/firebird", false, true},
          Case{"the user's engine folder, other locks", true, "other-locks", false},
          Case{"the user's engine folder, other locks, beside a program of the home", true, "other-locks", false, false,
               true},
          Case{"the user's engine folder and locks", true, "Vornek3/temp/firebird", true},
          Case{"the user's engine folder and locks, beside a program of the home", true, "Vornek3/temp/firebird", true,
               false, true}})
    {
        SCOPED_TRACE(holding.name);
        const fs::path home = fs::temp_directory_path() / Unique("занятая база");
        fs::create_directories(home);
        const fs::path data = home / "Vornek3" / "data";
        const fs::path file = data / "vornek3.fdb";
        const std::wstring expected = L"Локальная база данных;;" + platform::ToWide(file) + L";" +
                                      platform::ToWide(data) + L";2147483647;2147483647";
        StartInFreshProcess(home,
                            [&]
                            {
                                int version = 0;
                                std::vector<std::wstring> roads;
                                return OpenFirstRunDatabase(expected, version, roads);
                            });
        ASSERT_TRUE(fs::exists(file));
        int programHolds[2];
        int programDone[2];
        ASSERT_EQ(::pipe(programHolds), 0);
        ASSERT_EQ(::pipe(programDone), 0);
        const pid_t program = holding.besideAProgram
                                  ? ForkStart(home,
                                              [&]
                                              {
                                                  ::close(programHolds[0]);
                                                  ::close(programDone[1]);
                                                  return HoldDescribedDatabase(programHolds[1], programDone[0]);
                                              })
                                  : -1;
        ::close(programHolds[1]);
        ::close(programDone[0]);
        if (holding.besideAProgram)
            ASSERT_TRUE(Hear(programHolds[0]));
        int holds[2];
        int done[2];
        ASSERT_EQ(::pipe(holds), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t holder = ForkStart(
            home,
            [&]
            {
                ::close(holds[0]);
                ::close(done[1]);
                if (holding.userEngineFolder)
                    ::setenv("FIREBIRD", fs::canonical(home / "Vornek3" / "temp" / "firebird-root").c_str(), 1);
                else
                    ::unsetenv("FIREBIRD");
                fs::create_directories(home / holding.lockFolder);
                ::setenv("FIREBIRD_LOCK", (home / holding.lockFolder).c_str(), 1);
                std::string block(1, static_cast<char>(isc_dpb_version1));
                for (const auto& [tag, text] : {std::pair{isc_dpb_user_name, std::string("VELTA")},
                                                std::pair{isc_dpb_config, std::string("Providers = Engine12")}})
                {
                    block += static_cast<char>(tag);
                    block += static_cast<char>(text.size());
                    block += text;
                }
                ISC_STATUS_ARRAY status{};
                isc_db_handle handle = 0;
                isc_attach_database(status, 0, file.c_str(), &handle, static_cast<short>(block.size()), block.data());
                return Check(status[1] == 0, "the holder attached") && Tell(holds[1]) && !Hear(done[0]);
            });
        ::close(holds[1]);
        ::close(done[0]);
        ASSERT_TRUE(Hear(holds[0]));
        if (holding.descriptionsLost)
            fs::remove(home / "Vornek3" / "config" / ".databases");
        StartInFreshProcess(home,
                            [&]
                            {
                                int version = 0;
                                std::vector<std::wstring> roads;
                                if (holding.shared)
                                    return OpenFirstRunDatabase(expected, version, roads) &&
                                           Check(version == 1395, "opened beside the holder");
                                try
                                {
                                    OpenFirstRunDatabase(expected, version, roads);
                                }
                                catch (const VException& error)
                                {
                                    const std::string text = WStringToString(error.what() + error.GetDetails());
                                    return Check(text.starts_with("База данных открыта другой программой."), text) &&
                                           Check(text.find("Закройте её") != std::string::npos, "what to do") &&
                                           Check(text.find("incompatible") == std::string::npos, "no engine text");
                                }
                                return Check(false, "refused");
                            });
        ::close(done[1]);
        EXPECT_EQ(ExitCode(holder), 0);
        ::close(holds[0]);
        ::close(programDone[1]);
        ::close(programHolds[0]);
        if (holding.besideAProgram)
            EXPECT_EQ(ExitCode(program), 0);
        // The file held at that instant is a whole database: it stays in place, none is set aside beside it.
        EXPECT_TRUE(fs::exists(file));
        EXPECT_FALSE(fs::exists(data / "vornek3-неполная-1.fdb"));
        std::error_code error;
        fs::remove_all(home, error);
    }
}

// A first start killed while it makes the database, as by a power cut, and what an older start that built the file
// in place left of it: the next start sets the half-made file aside, names it in the log, and makes a sound one.
TEST(EmbeddedFirstRun, AHalfMadeDatabaseOfAKilledCreationIsSetAsideAndMadeAnew)
{
    const fs::path home = fs::temp_directory_path() / Unique("прерванный запуск");
    const fs::path data = home / "Vornek3" / "data";
    const fs::path file = data / "vornek3.fdb";
    fs::create_directories(home);
    const pid_t creation = ForkStart(home,
                                     []
                                     {
                                         int version = 0;
                                         std::vector<std::wstring> roads;
                                         return OpenFirstRunDatabase(L"", version, roads);
                                     });
    // The creation's file, wherever it builds it, once the engine has begun to write it.
    fs::path made;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(data, error))
                if (entry.path().filename().string().starts_with("vornek3.fdb") && entry.file_size(error) > 0)
                    made = entry.path();
            return !made.empty();
        },
        std::chrono::seconds(120)));
    ::kill(creation, SIGKILL);
    ASSERT_EQ(::waitpid(creation, nullptr, 0), creation);
    // An older start built the file at its place: it is there, and where this one built it too.
    if (made != file)
        ASSERT_EQ(::link(made.c_str(), file.c_str()), 0);
    const std::wstring expected =
        L"Локальная база данных;;" + platform::ToWide(file) + L";" + platform::ToWide(data) + L";2147483647;2147483647";
    const fs::path aside = data / "vornek3-неполная-1.fdb";
    StartInFreshProcess(home,
                        [&]
                        {
                            VLogCapture log;
                            VModalDialogRecorder boxes;
                            int version = 0;
                            std::vector<std::wstring> roads;
                            return OpenFirstRunDatabase(expected, version, roads) &&
                                   Check(version == 1395, "a sound database, srv_version " + std::to_string(version)) &&
                                   Check(TellsSetAside(boxes, file, aside), "the box names the file set aside") &&
                                   Check(log.Has(boxes.GetDialogs().front().message.ToStdWstring()),
                                         "the log says it as the box");
                        });
    EXPECT_TRUE(fs::exists(aside));
    // Nothing else stays beside the database: the remains of the killed creation's own name are gone.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().starts_with("vornek3"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"vornek3-неполная-1.fdb", "vornek3.fdb"}));
    std::error_code error;
    fs::remove_all(home, error);
}

// Two programs started at once on what a cut-off creation left at the database's place: both find it half made,
// one sets it aside, and both open the one sound database made anew; the file set aside keeps what it held.
TEST(EmbeddedFirstRun, TwoStartsAtOnceOnAHalfMadeFileBothOpenTheDatabaseMadeAnew)
{
    const auto [home, data, file, remains] = LeaveHalfMadeFirstRun("два запуска после обрыва");
    const std::wstring expected =
        L"Локальная база данных;;" + platform::ToWide(file) + L";" + platform::ToWide(data) + L";2147483647;2147483647";
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const auto start = [&]
    {
        ::close(go[1]);
        char byte = 0;
        if (!Check(::read(go[0], &byte, 1) == 0, "released"))
            return false;
        // The one that sets the file aside tells it.
        VModalDialogRecorder boxes;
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
    std::ifstream aside(data / "vornek3-неполная-1.fdb", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), remains);
    EXPECT_FALSE(fs::exists(data / "vornek3-неполная-2.fdb"));
    std::error_code error;
    fs::remove_all(home, error);
}

// A user's database at the first-run path that the engine cannot open whole, at a start whose descriptions name no
// database: a copy cut short, or one whose header lost a byte. The file may hold all the user had: it is set aside,
// never removed, and the start's box names it and where it went before the new database is opened.
TEST(EmbeddedFirstRun, ADamagedUserDatabaseIsSetAsideWithABoxNamingBothFiles)
{
    struct VDamage
    {
        const char* name;
        std::function<void(std::string&)> damage;
    };
    const VDamage damages[] = {
        {"cut to half", [](std::string& bytes) { bytes.resize(bytes.size() / 2); }},
        // The type of the header page.
        {"a header byte zeroed", [](std::string& bytes) { bytes[0] = 0; }},
    };
    for (const VDamage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        const fs::path home = fs::temp_directory_path() / Unique("повреждённая база");
        const fs::path data = home / "Vornek3" / "data";
        const fs::path file = data / "vornek3.fdb";
        fs::create_directories(home);
        const std::wstring expected = L"Локальная база данных;;" + platform::ToWide(file) + L";" +
                                      platform::ToWide(data) + L";2147483647;2147483647";
        StartInFreshProcess(home,
                            [&]
                            {
                                int version = 0;
                                std::vector<std::wstring> roads;
                                return OpenFirstRunDatabase(expected, version, roads, L"Своя");
                            });
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_GT(bytes.size(), 8192u);
        damage.damage(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        fs::remove(home / "Vornek3" / "config" / ".databases");
        const fs::path aside = data / "vornek3-неполная-1.fdb";
        StartInFreshProcess(home,
                            [&]
                            {
                                VModalDialogRecorder boxes;
                                int version = 0;
                                std::vector<std::wstring> roads;
                                return OpenFirstRunDatabase(expected, version, roads) &&
                                       Check(TellsSetAside(boxes, file, aside), "the box names both files") &&
                                       Check(version == 1395 && !HasRoad(roads, L"Своя"), "a new database");
                            });
        std::ifstream kept(aside, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(kept), {}) == bytes) << "the file set aside is whole";
        std::error_code error;
        fs::remove_all(home, error);
    }
}

// A start judged the file at the first-run path half made and stopped before it set it aside; meanwhile another
// start set that file aside, made its database in its place and stored data in it. The first one's set-aside then
// moves nothing: the other's database stays at the path with its data, and the file set aside stays as it was.
TEST(EmbeddedFirstRun, ASetAsideAfterAnotherStartsOwnMovesNothingAndBothFilesStay)
{
    const auto [home, data, file, remains] = LeaveHalfMadeFirstRun("запуск между оценкой и переносом");
    int judged[2];
    int go[2];
    ASSERT_EQ(::pipe(judged), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t stopped = ForkStart(home,
                                    [&]
                                    {
                                        ::close(judged[0]);
                                        ::close(go[1]);
                                        VApplicationDbAccount account;
                                        account.password = "TUVX7";
                                        const std::optional<VJudgedFile> found = FindUnsoundFile(file, account);
                                        if (!Check(found.has_value(), "judged half made") || !Tell(judged[1]) ||
                                            !Check(Hear(go[0]), "released"))
                                            return false;
                                        return Check(SetAside(*found).empty(), "set nothing aside");
                                    });
    ::close(judged[1]);
    ::close(go[0]);
    ASSERT_TRUE(Hear(judged[0]));
    const std::wstring expected =
        L"Локальная база данных;;" + platform::ToWide(file) + L";" + platform::ToWide(data) + L";2147483647;2147483647";
    StartInFreshProcess(home,
                        [&]
                        {
                            VModalDialogRecorder boxes;
                            int version = 0;
                            std::vector<std::wstring> roads;
                            return OpenFirstRunDatabase(expected, version, roads, L"Своя");
                        });
    ASSERT_TRUE(Tell(go[1]));
    EXPECT_EQ(ExitCode(stopped), 0);
    ::close(judged[0]);
    ::close(go[1]);
    std::ifstream aside(data / "vornek3-неполная-1.fdb", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), remains);
    EXPECT_FALSE(fs::exists(data / "vornek3-неполная-2.fdb"));
    StartInFreshProcess(home,
                        [&]
                        {
                            int version = 0;
                            std::vector<std::wstring> roads;
                            return OpenFirstRunDatabase(expected, version, roads) &&
                                   Check(HasRoad(roads, L"Своя"), "the other start's database with its data");
                        });
    std::error_code error;
    fs::remove_all(home, error);
}

namespace
{
std::wstring FirstRunText(const fs::path& home)
{
    const fs::path data = home / "Vornek3" / "data";
    return L"Локальная база данных;;" + platform::ToWide(data / "vornek3.fdb") + L";" + platform::ToWide(data) +
           L";2147483647;2147483647";
}

// Run as root, a start of a plain user is that of the unprivileged user "nobody": its home becomes its own, and the
// process drops to it before it does anything else.
constexpr uid_t kNobody = 65534;

void GiveToAPlainUser(const fs::path& home)
{
    if (::geteuid() != 0)
        return;
    for (const auto& entry : fs::recursive_directory_iterator(home))
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
}

bool BecomeAPlainUser()
{
    return Check(::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0), "became nobody");
}

// Runs a Firebird utility of the distribution (gfix) through its own embedded engine in its default mode, with
// lock files in a folder of its own; its output, empty when it had nothing to say, and whether it ended with 0.
bool RunUtility(const std::string& arguments, const fs::path& locks, std::string& output)
{
    fs::create_directories(locks);
    const std::string command = "env -u FIREBIRD FIREBIRD_LOCK='" + locks.string() + "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::array<char, 512> buffer{};
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    return ::pclose(pipe) == 0;
}

// The error text of a start that must fail, or "" when it opened the database.
std::string StartError(const std::wstring& expected)
{
    try
    {
        int version = 0;
        std::vector<std::wstring> roads;
        OpenFirstRunDatabase(expected, version, roads);
    }
    catch (const VException& error)
    {
        return WStringToString(error.what() + error.GetDetails());
    }
    return {};
}

std::vector<std::string> FilesBeside(const fs::path& data)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().starts_with("vornek3"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The descriptions of the home name the database of the text.
void Describe(const fs::path& home, const std::wstring& text)
{
    fs::create_directories(home / "Vornek3" / "config");
    wxFileConfig descriptions(wxString(), wxString(), platform::ToWide(home / "Vornek3" / "config" / ".databases"),
                              wxString(), wxCONFIG_USE_LOCAL_FILE);
    descriptions.Write("Database", wxString(text));
    descriptions.Flush();
}

// The descriptions of the home name the first-run database of the other home.
void DescribeTheFileOf(const fs::path& home, const fs::path& other)
{
    Describe(home, FirstRunText(other));
}

// Makes the first-run database of the home at its first start.
void MakeFirstRunDatabase(const fs::path& home)
{
    fs::create_directories(home);
    StartInFreshProcess(home,
                        [&]
                        {
                            int version = 0;
                            std::vector<std::wstring> roads;
                            return OpenFirstRunDatabase(FirstRunText(home), version, roads);
                        });
}
} // namespace

// Two users of the computer (or a program started through sudo, with root's home) whose descriptions name one
// embedded file: each engine would keep its locks in the lock table of its own home, and both would write the file
// unlocked. The second is refused with the box while the first holds the file, and the file stays sound.
TEST(EmbeddedFirstRun, AProgramOfAnotherHomeIsRefusedTheFileAnotherHolds)
{
    const fs::path first = fs::temp_directory_path() / Unique("первый дом");
    const fs::path second = fs::temp_directory_path() / Unique("второй дом");
    const fs::path file = first / "Vornek3" / "data" / "vornek3.fdb";
    MakeFirstRunDatabase(first);
    ASSERT_TRUE(fs::exists(file));
    DescribeTheFileOf(second, first);
    int holds[2];
    int refused[2];
    ASSERT_EQ(::pipe(holds), 0);
    ASSERT_EQ(::pipe(refused), 0);
    const auto addRoads = [](VIBDatabase& database, int from)
    {
        for (int road = from; road < from + 50; ++road)
        {
            VIBTransaction transaction;
            database.StartTransaction(transaction);
            database.ExecuteSqlWithParams(transaction, "insert into adm_road (code, name) values (?, ?)",
                                          {MakeTextParam(std::to_wstring(road)), MakeTextParam(L"Дорога")});
            database.Commit(transaction);
        }
    };
    const pid_t holder = ForkStart(
        first,
        [&]
        {
            ::close(holds[0]);
            ::close(refused[1]);
            wxFileConfig descriptions(wxString(), wxString(),
                                      VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(),
                                      wxString(), wxCONFIG_USE_LOCAL_FILE);
            const VApplicationDbAccount account = ReadApplicationAccount(descriptions);
            VIBDatabase database;
            ConnectDescribedDatabase(nullptr, database, ParseDatabaseString(FirstRunText(first)), account);
            addRoads(database, 100);
            if (!Check(Tell(holds[1]), "told") || !Check(Hear(refused[0]), "heard"))
                return false;
            addRoads(database, 200);
            return true;
        });
    ::close(holds[1]);
    ::close(refused[0]);
    ASSERT_TRUE(Hear(holds[0]));
    // A program of the holder's own home shares the file, its backup through the embedded service manager too.
    StartInFreshProcess(
        first,
        [&]
        {
            VIBService service;
            service.Attach("", "VELTA", "TUVX7");
            ServiceBackupDatabase(service, file.string(), (first / "copy.fbk").string(), {});
            service.Detach();
            return Check(fs::file_size(first / "copy.fbk") > 0, "the backup of the own home");
        },
        VEngineEnd::Left);
    StartInFreshProcess(second,
                        [&]
                        {
                            const std::string text = StartError(FirstRunText(first));
                            if (!Check(text.starts_with("База данных открыта другой программой."), text) ||
                                !Check(text.find("Закройте её") != std::string::npos, "what to do"))
                                return false;
                            // The engine of the embedded service manager, a backup's, is refused the file the same
                            // way.
                            VIBService service;
                            service.Attach("", "VELTA", "TUVX7");
                            try
                            {
                                ServiceBackupDatabase(service, file.string(), (second / "copy.fbk").string(), {});
                            }
                            catch (const VException& error)
                            {
                                const std::string backup = WStringToString(error.what());
                                return Check(backup == "База данных открыта другой программой.", backup) &&
                                       Check(!fs::exists(second / "copy.fbk"), "no backup");
                            }
                            return Check(false, "the backup refused");
                        });
    Tell(refused[1]);
    ::close(refused[1]);
    ::close(holds[0]);
    EXPECT_EQ(ExitCode(holder), 0);
    std::string output;
    EXPECT_TRUE(RunUtility("gfix -v -full -user SYSDBA '" + file.string() + "'", second / "gfix-locks", output))
        << output;
    EXPECT_EQ(output, "");
    std::error_code error;
    fs::remove_all(first, error);
    fs::remove_all(second, error);
}

// A program of one home killed (SIGKILL, a power cut of the process) while it holds the file: the kernel ends its
// claim with it, and a program of another home then opens the file with nothing left to clear.
TEST(EmbeddedFirstRun, AKilledHolderLeavesTheFileToAProgramOfAnotherHome)
{
    const fs::path first = fs::temp_directory_path() / Unique("убитый дом");
    const fs::path second = fs::temp_directory_path() / Unique("следующий дом");
    MakeFirstRunDatabase(first);
    ASSERT_TRUE(fs::exists(first / "Vornek3" / "data" / "vornek3.fdb"));
    DescribeTheFileOf(second, first);
    int holds[2];
    ASSERT_EQ(::pipe(holds), 0);
    const pid_t holder = ForkStart(
        first,
        [&]() -> bool
        {
            ::close(holds[0]);
            wxFileConfig descriptions(wxString(), wxString(),
                                      VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(),
                                      wxString(), wxCONFIG_USE_LOCAL_FILE);
            VIBDatabase database;
            ConnectDescribedDatabase(nullptr, database, ParseDatabaseString(FirstRunText(first)),
                                     ReadApplicationAccount(descriptions));
            Tell(holds[1]);
            for (;;)
                ::pause();
        });
    ::close(holds[1]);
    ASSERT_TRUE(Hear(holds[0]));
    ::close(holds[0]);
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFSIGNALED(status));
    StartInFreshProcess(second,
                        [&] { return Check(StartError(FirstRunText(first)).empty(), "opened after the kill"); });
    std::error_code error;
    fs::remove_all(first, error);
    fs::remove_all(second, error);
}

// A registered name that the engine opens as another file than it spells: an alias of the engine's databases.conf
// (in the engine folder FIREBIRD names) is claimed as the file it names, so that a program of another home is refused
// the file that a program of the first home holds; a pipe, named or behind an alias, is refused at once in Russian,
// naming it, where opening it to claim it would wait without end.
TEST(EmbeddedFirstRun, ARegisteredAliasIsClaimedAsItsFileAndAPipeIsRefusedAtOnce)
{
    const fs::path first = fs::temp_directory_path() / Unique("дом владельца");
    const fs::path second = fs::temp_directory_path() / Unique("дом псевдонима");
    const fs::path file = first / "Vornek3" / "data" / "vornek3.fdb";
    const fs::path pipe = second / "канал.fdb";
    MakeFirstRunDatabase(first);
    ASSERT_TRUE(fs::exists(file));
    fs::create_directories(second);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The engine folder of the second home: the first home's, with aliases of its own.
    const fs::path engine = second / "engine";
    fs::copy(first / "Vornek3" / "temp" / "firebird-root", engine,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove(engine / "databases.conf");
    std::ofstream(engine / "databases.conf")
        << "# aliases of the test\nобщая = " << file.string()
        << "\n{\n\tDefaultDbCachePages = 64\n}\nканал = \"$(this)/../" << pipe.filename().string() << "\"\n";
    int holds[2];
    int done[2];
    ASSERT_EQ(::pipe(holds), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t holder = ForkStart(first,
                                   [&]
                                   {
                                       ::close(holds[0]);
                                       ::close(done[1]);
                                       return HoldDescribedDatabase(holds[1], done[0]);
                                   });
    ::close(holds[1]);
    ::close(done[0]);
    ASSERT_TRUE(Hear(holds[0]));
    struct Case
    {
        const char* name;
        std::wstring registered;
        std::string told;
        std::string alsoTold;
    };
    const std::string pipeTold =
        "Файл базы данных " + (engine / ".." / pipe.filename()).lexically_normal().string() + " — не файл базы данных.";
    for (const Case& test : {Case{"an alias of a file another home holds", L"общая",
                                  "База данных открыта другой программой.", "Файл " + file.string() + " сейчас открыт"},
                             Case{"a pipe", platform::ToWide(pipe),
                                  "Файл базы данных " + pipe.string() + " — не файл базы данных.", "именованный канал"},
                             Case{"an alias of a pipe", L"канал", pipeTold, "псевдоним канал"}})
    {
        SCOPED_TRACE(test.name);
        Describe(second,
                 L"Псевдоним;;" + test.registered + L";" + platform::ToWide(second) + L";2147483647;2147483647");
        StartInFreshProcess(second,
                            [&]
                            {
                                // A start that waits on the pipe is ended here rather than holding the test up.
                                ::alarm(120);
                                ::setenv("FIREBIRD", engine.c_str(), 1);
                                const std::string text =
                                    StartError(L"Псевдоним;;" + test.registered + L";" + platform::ToWide(second) +
                                               L";2147483647;2147483647");
                                return Check(text.starts_with(test.told), text) &&
                                       Check(text.find(test.alsoTold) != std::string::npos, test.alsoTold) &&
                                       Check(text.find("запустите программу снова") != std::string::npos ||
                                                 text.find("Закройте её") != std::string::npos,
                                             "what to do");
                            });
    }
    ::close(done[1]);
    ::close(holds[0]);
    EXPECT_EQ(ExitCode(holder), 0);
    std::error_code error;
    fs::remove_all(first, error);
    fs::remove_all(second, error);
}

// A start whose descriptions name no database (the file ".databases" lost, the data folder copied to a new profile)
// finds a whole database at the first-run path that the engine refuses for a reason of its own: the reason is told
// with what to do, and the file stays where it is with everything it holds.
TEST(EmbeddedFirstRun, AWholeDatabaseTheEngineRefusesIsToldAndKeptInPlace)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& locks)> refuse;
        const char* told;
        bool needsRoot;
    };
    const std::vector<Case> cases = {
        {"shut down",
         [](const fs::path& file, const fs::path& locks)
         {
             std::string output;
             ASSERT_TRUE(RunUtility("gfix -shut full -force 0 -user SYSDBA '" + file.string() + "'", locks, output))
                 << output;
         },
         "остановлена (shutdown).", false},
        {"read only",
         [](const fs::path& file, const fs::path&)
         { fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read); },
         "Нет права изменять файл базы данных", false},
        {"another owner's",
         [](const fs::path& file, const fs::path&)
         {
             ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
             fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
         },
         "Нет права изменять файл базы данных", true},
        // A run through sudo with the user's home left the engine's fb_init of the server's account in the user's
        // lock folder: the file the engine cannot open there is named, not the database.
        {"a lock-folder file of another user",
         [](const fs::path& file, const fs::path&)
         {
             const fs::path init = file.parent_path().parent_path() / "temp" / "firebird" / "fb_init";
             ASSERT_TRUE(fs::exists(init));
             ASSERT_EQ(::chown(init.c_str(), 0, 0), 0);
             fs::permissions(init, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::group_write);
         },
         "temp/firebird/fb_init в папке блокировок.", true},
        // The engine's folder that FIREBIRD names holds a character set module cut to zeros.
        {"a damaged character set module",
         [](const fs::path& file, const fs::path&)
         {
             const fs::path home = file.parent_path().parent_path().parent_path();
             fs::copy(home / "Vornek3" / "temp" / "firebird-root", home / "damaged-engine",
                      fs::copy_options::recursive | fs::copy_options::copy_symlinks);
             const fs::path module = home / "damaged-engine" / "intl" / "libfbintl.so";
             const auto size = fs::file_size(module);
             std::ofstream(module, std::ios::binary | std::ios::trunc) << std::string(size, '\0');
         },
         "недоступны наборы символов", false},
        // A database of Firebird 2.5 (on-disk structure 11): the version word of the header page (after the page's
        // header of 16 bytes and the page size) made 11 with the flag of a Firebird structure.
        {"an older on-disk structure",
         [](const fs::path& file, const fs::path&)
         {
             std::fstream header(file, std::ios::in | std::ios::out | std::ios::binary);
             header.seekp(18);
             header.write("\x0B\x80", 2);
             ASSERT_TRUE(header.good());
         },
         "создан другой версией Firebird.", false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        if (test.needsRoot && ::geteuid() != 0)
            continue;
        const fs::path home = fs::temp_directory_path() / Unique(std::string("отказ ") + test.name);
        const fs::path data = home / "Vornek3" / "data";
        const fs::path file = data / "vornek3.fdb";
        fs::create_directories(home);
        GiveToAPlainUser(home);
        StartInFreshProcess(home,
                            [&]
                            {
                                int version = 0;
                                std::vector<std::wstring> roads;
                                return BecomeAPlainUser() &&
                                       OpenFirstRunDatabase(FirstRunText(home), version, roads, L"Своя");
                            });
        ASSERT_TRUE(fs::exists(file));
        fs::remove(home / "Vornek3" / "config" / ".databases");
        test.refuse(file, fs::temp_directory_path() / Unique("gfix-locks"));
        const auto size = fs::file_size(file);
        StartInFreshProcess(home,
                            [&]
                            {
                                if (!BecomeAPlainUser())
                                    return false;
                                if (fs::exists(home / "damaged-engine"))
                                    ::setenv("FIREBIRD", (home / "damaged-engine").c_str(), 1);
                                const std::string text = StartError(FirstRunText(home));
                                return Check(text.find(test.told) != std::string::npos, text) &&
                                       Check(text.find("запустите программу снова") != std::string::npos, "what to do");
                            });
        EXPECT_EQ(FilesBeside(data), std::vector<std::string>{"vornek3.fdb"});
        EXPECT_EQ(fs::file_size(file), size);
        std::error_code error;
        fs::remove_all(home, error);
    }
}

// A home reached through a symbolic link (moved to another disk): the first start makes and opens the first-run
// database, the engine finding its character sets by the real path of its folder.
TEST(EmbeddedFirstRun, AHomeBehindASymbolicLinkMakesAndOpensIt)
{
    const fs::path real = fs::temp_directory_path() / Unique("настоящий дом");
    const fs::path home = fs::temp_directory_path() / Unique("дом по ссылке");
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

namespace
{
// A database of the test server with the service tables and ADM_ROAD, at a structure version, reached through
// the connection the prompts work on and remade by their close and connect.
class OpenDatabasePrompts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The settings folder of the suite (".brenk", the update dialog's boxes) goes to a home of this process.
        home = new fs::path(fs::temp_directory_path() / Unique("admin-prompts-home"));
        fs::create_directories(*home);
        ::setenv("HOME", home->c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        std::error_code error;
        fs::remove_all(*home, error);
        delete home;
    }

    void MakeDatabase(int version)
    {
        scratch = std::make_unique<VScratchDatabase>(Unique("admin-prompts"));
        db = boost::make_shared<VIBDatabase>();
        Connect();
        Exec("create table srv_version (id integer generated by default as identity, version integer, "
             "date_comp timestamp, last_backup timestamp, last_check date, prog_version varchar(255))");
        Exec("create table srv_backup (id integer generated by default as identity, time_backup timestamp, "
             "path varchar(1000), description varchar(1000))");
        Exec("create table adm_road (id integer, name varchar(100))");
        Exec(boost::str(boost::format("insert into srv_version (version, date_comp) values (%1%, current_date)") %
                        version));
    }
    void TearDown() override
    {
        PumpEvents();
        if (db)
            db->Disconnect();
        scratch.reset();
    }
    void Connect()
    {
        const VTestDbSettings& settings = VSuiteDatabase::Instance().Settings();
        const std::string& address = server.empty() ? settings.server : server;
        db->Connect(address.c_str(), scratch->Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                    VConnectLogging::Quiet);
    }
    void Exec(const std::string& sql)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        db->ExecuteImmediate(transaction, sql.c_str());
        db->Commit(transaction);
    }
    std::wstring Value(const char* sql)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        VIBDataHandlerParameter rows;
        db->ExecuteQuery(transaction, sql, rows);
        db->Rollback(transaction);
        return rows.GetRowCount() == 0 ? std::wstring() : rows.GetField(0, 0).GetText(std::locale::classic());
    }

    // Runs the prompts with the answers in turn; the boxes and dialogs shown, and how often the connection was
    // closed and made again.
    std::vector<VShownDialog> Prompt(std::vector<VModalDialogRecorder::Answer> answers, int backupDays = 7,
                                     int checkDays = VRegisteredDatabase::NeverWarn)
    {
        VRegisteredDatabase description;
        description.backupWarnDays = backupDays;
        description.checkWarnDays = checkDays;
        VModalDialogRecorder recorder(AnswerInTurn(std::move(answers)));
        OfferUpdateAndMaintenance(
            nullptr, db, description,
            [this]
            {
                ++closed;
                db->Disconnect();
            },
            [this]
            {
                ++connected;
                Connect();
            });
        return recorder.GetDialogs();
    }

    static fs::path* home;
    std::unique_ptr<VScratchDatabase> scratch;
    boost::shared_ptr<VIBDatabase> db;
    int closed = 0;
    int connected = 0;
    // The server address of the connection; the test server's when empty.
    std::string server;
};

fs::path* OpenDatabasePrompts::home = nullptr;

std::vector<std::wstring> Titles(const std::vector<VShownDialog>& shown)
{
    std::vector<std::wstring> titles;
    for (const VShownDialog& box : shown)
        titles.push_back(box.title.ToStdWstring());
    return titles;
}
// The boxes shown, a line each: title and message.
std::string Described(const std::vector<VShownDialog>& shown)
{
    std::string lines;
    for (const VShownDialog& box : shown)
        lines += box.title.utf8_string() + ": " + box.message.utf8_string() + "\n";
    return lines;
}
} // namespace

TEST_F(OpenDatabasePrompts, AnOldStructureIsOfferedTheUpdateWithoutItsConnectionAndARefusalWarns)
{
    MakeDatabase(1394);
    const auto shown = Prompt({Drive(
        [this](wxDialog* dialog)
        {
            // The dialog is shown while the connection is closed, for the validation it can run.
            EXPECT_FALSE(db->IsConnected());
            Click(dialog, wxID_NO);
        })});
    EXPECT_EQ(Titles(shown), (std::vector<std::wstring>{L"Требуется обновление базы данных", L"Внимание"}));
    EXPECT_EQ(shown[1].message, wxString(L"Вы используете устаревшую версию базы данных."));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(db->IsConnected());
    EXPECT_EQ(Value("select max(version) from srv_version"), L"1394");
}

TEST_F(OpenDatabasePrompts, AnUpdateThatCannotRunEndsWithTheWarningAndTheCurrentStructureIsNotOffered)
{
    // The program's sql folder holds no alter script while the update tests beside this one keep theirs out of it:
    // the accepted update fails and says so.
    const VSqlFolderLock noScripts;
    MakeDatabase(1394);
    auto shown = Prompt({Drive(
                             [](wxDialog* dialog)
                             {
                                 auto* update = dynamic_cast<VUpdateDBDialog*>(dialog);
                                 ASSERT_NE(update, nullptr);
                                 update->checkBox->SetValue(false);
                                 update->backupBox->SetValue(false);
                                 Click(dialog, wxID_YES);
                             }),
                         Reply(wxID_OK), Reply(wxID_OK)});
    ASSERT_EQ(shown.size(), 3u) << Described(shown);
    EXPECT_TRUE(shown[1].message.StartsWith(L"Обновление структуры БД с версии 1394 не поддерживается"))
        << shown[1].message.utf8_string();
    EXPECT_EQ(shown[2].message, wxString(L"Вы используете устаревшую версию базы данных."));
    EXPECT_TRUE(db->IsConnected());

    Exec("update srv_version set version = 1395");
    closed = connected = 0;
    EXPECT_TRUE(Prompt({}).empty());
    EXPECT_EQ(closed, 0);
}

TEST_F(OpenDatabasePrompts, AnOverdueBackupIsRemindedAndRunsIntoTheEditorsBackupFolder)
{
    MakeDatabase(1395);
    struct Case
    {
        int daysAgo;
        bool reminded;
    };
    for (const Case& c : std::vector<Case>{{7, false}, {8, true}})
    {
        SCOPED_TRACE(c.daysAgo);
        Exec("delete from srv_backup");
        // In the evening of the day: the days since then are counted up to the end of today and rounded.
        Exec(boost::str(boost::format("insert into srv_backup (time_backup) values "
                                      "(dateadd(18 hour to cast(current_date - %1% as timestamp)))") %
                        c.daysAgo));
        const auto shown = Prompt({Reply(wxID_NO)});
        ASSERT_EQ(shown.size(), c.reminded ? 1u : 0u);
        if (c.reminded)
        {
            EXPECT_EQ(shown[0].title, wxString(L"Рекомендуется резервное копирование"));
            EXPECT_EQ(
                shown[0].message,
                wxString(L"Выполнить резервное копирование?\nВремя с последнего резервного копирования (8 дней)"));
            EXPECT_TRUE(shown[0].style & wxYES_NO);
        }
    }

    const std::string folder = VSuiteDatabase::Instance().Settings().scratch;
    {
        wxFileConfig editor(wxString(), wxString(),
                            VFileName(VDirectory::Instance().GetConfigDir(), L".brenk").GetFullName(), wxString(),
                            wxCONFIG_USE_LOCAL_FILE);
        editor.Write("Backup_directory", wxString::FromUTF8(folder));
    }
    const std::string backup = folder + "/" + Unique("admin-prompts") + ".fbk";
    wxString offeredFolder;
    const auto shown = Prompt({Reply(wxID_YES), [&](wxDialog* dialog)
                               {
                                   auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
                                   if (chooser == nullptr)
                                       return int(wxID_CANCEL);
                                   offeredFolder = chooser->GetDirectory();
                                   chooser->SetPath(wxString::FromUTF8(backup));
                                   return int(wxID_OK);
                               }});
    EXPECT_EQ(offeredFolder, wxString::FromUTF8(folder));
    EXPECT_TRUE(fs::exists(backup)) << Titles(shown).size();
    EXPECT_EQ(Value("select count(*) from srv_backup"), L"2");
    std::error_code error;
    fs::remove(backup, error);
}

TEST_F(OpenDatabasePrompts, ANeverValidatedDatabaseIsValidatedOfflineOnTwoYesAndTheDateRecorded)
{
    MakeDatabase(1395);
    // The validation interval off, or the first question refused: nothing more happens.
    EXPECT_TRUE(Prompt({}, 7, VRegisteredDatabase::NeverWarn).empty());
    auto shown = Prompt({Reply(wxID_NO)}, 7, 30);
    EXPECT_EQ(Titles(shown), std::vector<std::wstring>{L"Рекомендуется проверка БД"});
    EXPECT_EQ(shown[0].message, wxString(L"Выполнить проверку БД?\nБД ни разу не проверялась."));
    EXPECT_EQ(closed, 0);

    shown = Prompt({Reply(wxID_YES), Reply(wxID_YES), Reply(wxID_OK)}, 7, 30);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, wxString(L"Начать проверку БД?"));
    EXPECT_TRUE(shown[1].style & wxNO_DEFAULT);
    EXPECT_EQ(shown.back().message, wxString(L"Ошибок БД не обнаружено."));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(Value("select count(*) from srv_version where last_check = current_date"), L"1");
    // Validated today: no reminder.
    EXPECT_TRUE(Prompt({}, 7, 30).empty());
}

TEST_F(OpenDatabasePrompts, AValidationThatCannotRunIsNotRecordedAndLeavesTheConnectionMadeAgain)
{
    // The port form names this computer for the connection, but not the service manager the validation uses.
    server = "127.0.0.1/3050";
    MakeDatabase(1395);
    EXPECT_THROW(Prompt({Reply(wxID_YES), Reply(wxID_YES)}, 7, 30), std::runtime_error);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(connected, 1);
    EXPECT_TRUE(db->IsConnected());
    EXPECT_EQ(Value("select count(*) from srv_version where last_check is not null"), L"0");
    // The reminder comes again at the next opening.
    EXPECT_EQ(Titles(Prompt({Reply(wxID_NO)}, 7, 30)), std::vector<std::wstring>{L"Рекомендуется проверка БД"});
}

TEST_F(OpenDatabasePrompts, TheRoadFilterKeepsOnlyARoadOfTheDatabaseAndTheNameNeverReachesTheSqlText)
{
    MakeDatabase(1395);
    Exec("insert into adm_road (id, name) values (1, 'Октябрьская')");
    Exec("insert into adm_road (id, name) values (2, 'Московская')");
    EXPECT_EQ(ReadRoadNames(*db), (std::vector<std::wstring>{L"Октябрьская", L"Московская"}));
    struct Case
    {
        std::wstring given;
        std::wstring settled;
    };
    for (const Case& c : std::vector<Case>{{L"Московская", L"Московская"},
                                           {L"Северная", VDirectionTree::AllRoads},
                                           {L"x' or '1'='1", VDirectionTree::AllRoads},
                                           {VDirectionTree::AllRoads, VDirectionTree::AllRoads}})
    {
        SCOPED_TRACE(WStringToString(c.given));
        std::wstring road = c.given;
        SettleRoadName(*db, road);
        EXPECT_EQ(road, c.settled);
    }
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}
