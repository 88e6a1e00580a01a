// The first-run database that a start may not open: held by a program that does not share it, by a program of
// another home, reached through an alias or a pipe, or refused by the engine for a reason of its own. The start
// says so in Russian with what to do, never opens the file beside its holder, and leaves the file as it was.

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/fileconf.h>

#include <ibase.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/EmbeddedLockFolder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/tests/DatabaseOpeningTestSupport.h"

namespace fs = std::filesystem;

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
         {Case{"alone, the engine's default mode", false, "", false},
          Case{"alone, at a start without descriptions", false, "", false, true},
          Case{"the user's engine folder, other locks", true, "other-locks", false},
          Case{"the user's engine folder, other locks, beside a program of the home", true, "other-locks", false, false,
               true},
          Case{"the user's engine folder and locks", true, "", true},
          Case{"the user's engine folder and locks, beside a program of the home", true, "", true,
               false, true}})
    {
        SCOPED_TRACE(holding.name);
        const fs::path home = TemporaryScratchOf("занятая база");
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
        {
            ASSERT_TRUE(Hear(programHolds[0]));
        }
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
                // None named: the user's own.
                const fs::path locks = *holding.lockFolder != '\0' ? home / holding.lockFolder : OwnEmbeddedLockFolder();
                fs::create_directories(locks);
                ::setenv("FIREBIRD_LOCK", locks.c_str(), 1);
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
        {
            EXPECT_EQ(ExitCode(program), 0);
        }
        // The file held at that instant is a whole database: it stays in place, none is set aside beside it.
        EXPECT_TRUE(fs::exists(file));
        EXPECT_FALSE(fs::exists(data / "vornek3-неполная-1.fdb"));
        std::error_code error;
        fs::remove_all(home, error);
    }
}

namespace
{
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
    const fs::path first = TemporaryScratchOf("первый дом");
    const fs::path second = TemporaryScratchOf("второй дом");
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
            service.Attach("", "VELTA", "");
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
                            service.Attach("", "VELTA", "");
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
    const fs::path first = TemporaryScratchOf("убитый дом");
    const fs::path second = TemporaryScratchOf("следующий дом");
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
// (in the engine folder FIREBIRD names), or of a file its include line names, is claimed as the file it names, so that a program of another home is refused
// the file that a program of the first home holds; a pipe, named or behind an alias, is refused at once in Russian,
// naming it, where opening it to claim it would wait without end.
TEST(EmbeddedFirstRun, ARegisteredAliasIsClaimedAsItsFileAndAPipeIsRefusedAtOnce)
{
    const fs::path first = TemporaryScratchOf("дом владельца");
    const fs::path second = TemporaryScratchOf("дом псевдонима");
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
        << "\n{\n\tDefaultDbCachePages = 64\n}\nканал = \"$(this)/../" << pipe.filename().string() << "\"\n"
        << "include aliases.d/*.conf\n";
    // An alias of the file that only an included file defines.
    fs::create_directories(engine / "aliases.d");
    std::ofstream(engine / "aliases.d" / "first.conf") << "включённая = " << file.string() << "\n";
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
                             Case{"an alias of an included file", L"включённая",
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
             const fs::path init =
                 OwnEmbeddedLockFolder(file.parent_path().parent_path() / "temp",
                                       ::geteuid() == 0 ? kNobody : ::geteuid()) /
                 "fb_init";
             ASSERT_TRUE(fs::exists(init));
             ASSERT_EQ(::chown(init.c_str(), 0, 0), 0);
             fs::permissions(init, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::group_write);
         },
         "/fb_init в папке блокировок.", true},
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
        if (test.needsRoot && LacksRoot())
            continue;
        const fs::path home = TemporaryScratchOf(std::string("отказ ") + test.name);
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
        test.refuse(file, TemporaryScratchOf("gfix-locks"));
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
