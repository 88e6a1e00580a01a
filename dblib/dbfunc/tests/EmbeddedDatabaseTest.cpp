// The embedded suite database on a fresh computer: each scenario runs in a process of its own whose HOME is a
// scratch folder, as the first start of a program on a computer without the suite's folders, so that the
// process-wide working folders and the engine's lock folder are those of that start. No server is involved: the
// database is made and opened through the engine linked into the client.

#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/CurrentError.h"

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/EmbeddedLockFolder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
const char* const kUser = "VELTA";
// The embedded engine checks no password.
const char* const kPassword = "";

// A scratch folder of its own for one test, removed after it.
class ScratchHome
{
public:
    ScratchHome() : folder(TemporaryScratchPath("embedded-", "-" + std::to_string(std::random_device()())))
    {
        fs::create_directories(folder);
    }
    ~ScratchHome()
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    const fs::path& Path() const { return folder; }

private:
    fs::path folder;
};

// Runs the scenario in a child process with HOME in the scratch folder and FIREBIRD_LOCK as given (unset when
// empty); the child exits 0 when the scenario returns true, otherwise 1 after writing why to stderr.
void RunInFreshProcess(const ScratchHome& home, const std::string& lockFolder, const std::function<bool()>& scenario)
{
    const auto child = [&]
    {
        ::setenv("HOME", home.Path().c_str(), 1);
        if (lockFolder.empty())
            ::unsetenv("FIREBIRD_LOCK");
        else
            ::setenv("FIREBIRD_LOCK", lockFolder.c_str(), 1);
        try
        {
            std::exit(scenario() ? 0 : 1);
        }
        catch (...)
        {
            std::cerr << WStringToString(CurrentErrorText(VErrorText::FullText)) << std::endl;
        }
        std::exit(1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

bool Check(bool condition, const std::string& what)
{
    if (!condition)
        std::cerr << "failed: " << what << std::endl;
    return condition;
}

// Run as root, a scenario of a plain user is that of the unprivileged user "nobody": the home becomes its own, and
// the fresh process drops to it (BecomeAPlainUser) before it does anything else.
constexpr uid_t nobody = 65534;

void GiveToAPlainUser(const ScratchHome& home)
{
    if (::geteuid() == 0)
    {
        ASSERT_EQ(::chown(home.Path().c_str(), nobody, nobody), 0);
    }
}

bool BecomeAPlainUser()
{
    return Check(::geteuid() != 0 || (::setgid(nobody) == 0 && ::setuid(nobody) == 0), "became nobody");
}

std::string SqlFolder()
{
    return TG_SQL_DIR;
}

bool OpensWithCurrentStructure(const std::string& path)
{
    VIBDatabase database;
    database.ConnectEmbedded(path.c_str(), kUser, kPassword, VConnectLogging::Quiet);
    return Check(database.IsConnected(), "connected") && Check(database.GetConnectionString() == path, "by path") &&
           Check(database.GetDbVersion() == 1395, "srv_version is " + std::to_string(database.GetDbVersion()));
}
} // namespace

TEST(EmbeddedDatabase, IsCreatedWithLocksInTheUsersOwnFolderAndOpensAgain)
{
    ScratchHome home;
    const std::string path = (home.Path() / "suite.fdb").string();
    // No lock folder given: the engine's lock files go to the user's own folder of this HOME on a memory file
    // system, none to the home's disk.
    RunInFreshProcess(home, "",
                      [&]
                      {
                          CreateEmbeddedDatabase(path, kUser, SqlFolder());
                          const fs::path locks = OwnEmbeddedLockFolder();
                          const fs::path runtime = "/run/user/" + std::to_string(::geteuid());
                          struct stat folder = {};
                          return Check(std::getenv("FIREBIRD_LOCK") == locks.string(), "FIREBIRD_LOCK set") &&
                                 Check(locks.parent_path() == "/dev/shm" || locks.parent_path() == runtime,
                                       "on a memory file system of the user's: " + locks.string()) &&
                                 Check(::lstat(locks.c_str(), &folder) == 0 && (folder.st_mode & 0777) == 0700,
                                       "the user's alone") &&
                                 Check(fs::exists(locks / "fb_init"), "lock files in " + locks.string()) &&
                                 Check(!fs::exists(home.Path() / "Vornek3" / "temp" / "firebird"),
                                       "none in the home") &&
                                 OpensWithCurrentStructure(path);
                      });
    ASSERT_TRUE(fs::exists(path));
    // A later start with a lock folder of the user's choice opens the same file, and its connection line names
    // the engine of the client rather than a server.
    const std::string ownLocks = (home.Path() / "own-locks").string();
    RunInFreshProcess(home, ownLocks,
                      [&]
                      {
                          VLogCapture log;
                          VIBDatabase database;
                          database.ConnectEmbedded(path.c_str(), kUser, kPassword);
                          return OpensWithCurrentStructure(path) &&
                                 Check(fs::exists(fs::path(ownLocks) / "fb_init"), "own locks") &&
                                 Check(log.HasStart(StringToWString("Соединение с БД: " + path +
                                                                    "(UTF8) Версия сервера: встроенный ") +
                                                    GetClientVersion()),
                                       "the connection line");
                      });
}

TEST(EmbeddedDatabase, AUserWhoIsNotRootMakesAndOpensItBesideTheRunningServer)
{
    // The server of the test run keeps its lock files in a folder only its own account and root may write; a
    // plain user's engine must not need it.
    ScratchHome home;
    const std::string path = (home.Path() / "plain-user.fdb").string();
    GiveToAPlainUser(home);
    RunInFreshProcess(home, "",
                      [&]
                      {
                          if (!BecomeAPlainUser())
                              return false;
                          CreateEmbeddedDatabase(path, kUser, SqlFolder());
                          return OpensWithCurrentStructure(path) && Check(::geteuid() != 0, "not root");
                      });
    EXPECT_TRUE(fs::exists(path));
}

// A program's start asks the local server for its version before it opens the first-run database: the client, made
// ready first as every program's start makes it, keeps the engine's lock files in the user's own folder all the same,
// and the user, who may not enter the server's lock folder, makes and opens the database.
TEST(EmbeddedDatabase, AUserWhoIsNotRootOpensItAfterAskingTheRunningServerOnceTheClientIsPrepared)
{
    ScratchHome home;
    const std::string path = (home.Path() / "after the server.fdb").string();
    GiveToAPlainUser(home);
    RunInFreshProcess(home, "",
                      [&]
                      {
                          if (!BecomeAPlainUser())
                              return false;
                          PrepareDatabaseClient();
                          AskServerVersion("127.0.0.1");
                          CreateEmbeddedDatabase(path, kUser, SqlFolder());
                          return OpensWithCurrentStructure(path) &&
                                 Check(fs::exists(OwnEmbeddedLockFolder() / "fb_init"),
                                       "the lock files in the user's own folder");
                      });
    EXPECT_TRUE(fs::exists(path));
}

// The client sets its own handlers of SIGTERM and SIGINT, which end every connection, at its first attach: a
// program's handler set after the client was made ready stays through every later connection, a first one included,
// while one set before the client's first attach is replaced by it.
TEST(EmbeddedDatabase, TheProgramsSignalHandlerSetAfterThePreparedClientStaysThroughTheFirstConnection)
{
    ScratchHome home;
    const std::string path = (home.Path() / "signals.fdb").string();
    const auto programs = [](int) {};
    const auto handlerIsProgramsOwn = [&]
    {
        for (const int signal : {SIGTERM, SIGINT})
        {
            struct sigaction current = {};
            ::sigaction(signal, nullptr, &current);
            if (current.sa_handler != static_cast<void (*)(int)>(programs))
                return false;
        }
        return true;
    };
    const auto takeSignals = [&]
    {
        for (const int signal : {SIGTERM, SIGINT})
            std::signal(signal, programs);
    };
    RunInFreshProcess(home, "",
                      [&]
                      {
                          PrepareDatabaseClient();
                          takeSignals();
                          CreateEmbeddedDatabase(path, kUser, SqlFolder());
                          VIBDatabase database;
                          database.ConnectEmbedded(path.c_str(), kUser, kPassword, VConnectLogging::Quiet);
                          AskServerVersion("127.0.0.1");
                          return Check(handlerIsProgramsOwn(), "the program's handlers stay");
                      });
    // Without the preparation the client's first attach takes the signals: what the preparation is there for.
    RunInFreshProcess(home, "",
                      [&]
                      {
                          takeSignals();
                          VIBDatabase database;
                          database.ConnectEmbedded(path.c_str(), kUser, kPassword, VConnectLogging::Quiet);
                          return Check(!handlerIsProgramsOwn(), "the client's first attach takes the signals");
                      });
}

TEST(EmbeddedDatabase, AnExistingFileIsRefusedAndKept)
{
    ScratchHome home;
    const fs::path path = home.Path() / "kept.fdb";
    std::ofstream(path) << "not a database";
    RunInFreshProcess(home, "",
                      [&]
                      {
                          try
                          {
                              CreateEmbeddedDatabase(path.string(), kUser, SqlFolder());
                          }
                          catch (const VException& error)
                          {
                              return Check(WStringToString(error.what()) == "Файл базы данных уже существует",
                                           "message") &&
                                     Check(error.GetDetails() == platform::ToWide(path), "names the file");
                          }
                          return Check(false, "refused");
                      });
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a database");
}

TEST(EmbeddedDatabase, AFailingScriptLeavesNoFile)
{
    ScratchHome home;
    const fs::path scripts = home.Path() / "sql";
    fs::create_directories(scripts);
    fs::copy_file(SqlFolder() + "/create.sql", scripts / "create.sql");
    std::ofstream(scripts / "insert.sql") << "INSERT INTO no_such_table VALUES (1);\n";
    const fs::path path = home.Path() / "broken.fdb";
    RunInFreshProcess(home, "",
                      [&]
                      {
                          try
                          {
                              CreateEmbeddedDatabase(path.string(), kUser, scripts.string());
                          }
                          catch (const VException&)
                          {
                              return Check(!fs::exists(path), "no file left");
                          }
                          return Check(false, "the failure goes on");
                      });
    EXPECT_FALSE(fs::exists(path));
}

// A data folder closed to writing keeps the engine from nothing: its lock files lie on a memory file system of the
// user's own, not in the data folder, and the database is made where the user may write.
TEST(EmbeddedDatabase, AUserWhoseDataFolderIsClosedMakesTheDatabaseElsewhere)
{
    ScratchHome home;
    const std::string path = (home.Path() / "beside.fdb").string();
    GiveToAPlainUser(home);
    fs::create_directories(home.Path() / "Vornek3");
    fs::permissions(home.Path() / "Vornek3", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);
    RunInFreshProcess(home, "",
                      [&]
                      {
                          if (!BecomeAPlainUser() || !Check(::geteuid() != 0, "a plain user"))
                              return false;
                          CreateEmbeddedDatabase(path, kUser, SqlFolder());
                          return OpensWithCurrentStructure(path);
                      });
    EXPECT_TRUE(fs::exists(path));
}

// The user's own lock folder lies where every user may make folders (/dev/shm): one that another user put there
// first, a link planted at its name, or one open to others, is refused with what to do before the engine makes a
// file there, and the engine's files go nowhere else.
TEST(EmbeddedDatabase, AnOwnLockFolderPlantedByAnotherIsRefused)
{
    if (LacksRoot())
        GTEST_SKIP() << "another user's folder needs root";
    enum class VPlanted
    {
        AnotherUsersFolder,
        ALink,
        AFolderOpenToOthers,
    };
    ScratchHome home;
    const fs::path elsewhere = home.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    GiveToAPlainUser(home);
    ASSERT_EQ(::chown(elsewhere.c_str(), nobody, nobody), 0);
    for (const VPlanted planted : {VPlanted::AnotherUsersFolder, VPlanted::ALink, VPlanted::AFolderOpenToOthers})
    {
        SCOPED_TRACE(static_cast<int>(planted));
        const std::string path = (home.Path() / "planted.fdb").string();
        RunInFreshProcess(home, "",
                          [&]
                          {
                              // The folder's name is the plain user's; root plants what is there.
                              if (!Check(::seteuid(nobody) == 0, "the plain user's name"))
                                  return false;
                              const fs::path locks = OwnEmbeddedLockFolder();
                              std::error_code ignored;
                              fs::remove_all(locks, ignored);
                              const bool made =
                                  ::seteuid(0) == 0 &&
                                  (planted == VPlanted::ALink ? ::symlink(elsewhere.c_str(), locks.c_str()) == 0
                                                              : ::mkdir(locks.c_str(), 0777) == 0 &&
                                                                    ::chmod(locks.c_str(), 0777) == 0) &&
                                  (planted != VPlanted::AFolderOpenToOthers ||
                                   ::chown(locks.c_str(), nobody, nobody) == 0);
                              if (!Check(made, "planted") || !BecomeAPlainUser())
                                  return false;
                              bool told = false;
                              try
                              {
                                  CreateEmbeddedDatabase(path, kUser, SqlFolder());
                              }
                              catch (const VException& error)
                              {
                                  const std::string text = WStringToString(error.what() + error.GetDetails());
                                  told = Check(text.starts_with("Папка блокировок " + locks.string() + " чужая."),
                                               text) &&
                                         Check(text.find("запустите программу снова") != std::string::npos,
                                               "what to do");
                              }
                              return Check(told, "refused") && Check(fs::is_empty(elsewhere), "nothing elsewhere");
                          });
        EXPECT_FALSE(fs::exists(path));
        // The planted folder is removed for the next case and the next test.
        RunInFreshProcess(home, "",
                          [&]
                          {
                              std::error_code ignored;
                              return ::seteuid(nobody) == 0 && [&]
                              {
                                  const fs::path locks = OwnEmbeddedLockFolder();
                                  ::seteuid(0);
                                  fs::remove_all(locks, ignored);
                                  return true;
                              }();
                          });
    }
}

// An update of the distribution replaces its character set module by one of the same size whose time, that of its
// package, lies before the copy in the engine's folder of the user was made: the next start copies it again.
TEST(EmbeddedDatabase, TheEnginesFolderOfTheUserTakesTheUpdatedCharacterSetModule)
{
    ScratchHome home;
    const fs::path distribution = home.Path() / "distribution";
    fs::create_directories(distribution / "intl");
    std::ofstream(distribution / "firebird.conf") << "#\n";
    const fs::path module = distribution / "intl" / "libfbintl.so";
    const auto write = [&](const char* text) { std::ofstream(module, std::ios::trunc) << text; };
    const auto prepare = [&](const std::string& expected)
    {
        RunInFreshProcess(home, "",
                          [&]
                          {
                              ::setenv("FIREBIRD", distribution.c_str(), 1);
                              PrepareEmbeddedEngine();
                              const fs::path root = home.Path() / "Vornek3" / "temp" / "firebird-root";
                              std::ifstream copy(root / "intl" / "libfbintl.so");
                              std::string text;
                              std::getline(copy, text);
                              return Check(root == std::getenv("FIREBIRD"), "FIREBIRD names the user's folder") &&
                                     Check(text == expected, "the copy holds " + text);
                          });
    };
    write("old module");
    prepare("old module");
    const auto packaged = fs::last_write_time(module) - std::chrono::hours(24);
    write("new module");
    fs::last_write_time(module, packaged);
    prepare("new module");
}

// A copy of the character set module cut off by a power cut (its blocks zero, its size and time those of the
// source) is no module: the next start copies it again, as it knows a copy by its bytes.
TEST(EmbeddedDatabase, AZeroFilledCopyOfTheCharacterSetModuleIsCopiedAgain)
{
    ScratchHome home;
    const fs::path root = home.Path() / "Vornek3" / "temp" / "firebird-root";
    const fs::path copy = root / "intl" / "libfbintl.so";
    const auto prepareAndOpen = [&]
    {
        RunInFreshProcess(home, "",
                          [&]
                          {
                              ::unsetenv("FIREBIRD");
                              CreateEmbeddedDatabase((home.Path() / "after.fdb").string(), kUser, SqlFolder());
                              return OpensWithCurrentStructure((home.Path() / "after.fdb").string());
                          });
        fs::remove(home.Path() / "after.fdb");
    };
    prepareAndOpen();
    ASSERT_TRUE(fs::exists(copy));
    const auto size = fs::file_size(copy);
    const auto time = fs::last_write_time(copy);
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << std::string(size, '\0');
    fs::last_write_time(copy, time);
    prepareAndOpen();
    std::ifstream module(copy, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(module), {});
    EXPECT_EQ(bytes.size(), size);
    EXPECT_NE(bytes, std::string(size, '\0'));
}

// A folder the engine cannot use at a first start is named in Russian with what to do, not in the engine's words
// naming the file it was making: a lock folder that FIREBIRD_LOCK names but the user may not write, and a data
// folder the user may not write.
TEST(EmbeddedDatabase, AFolderTheEngineCannotUseIsNamedWithWhatToDo)
{
    struct Case
    {
        const char* name;
        std::string closed;
        std::string lockFolder;
        std::string told;
    };
    ScratchHome home;
    const fs::path data = home.Path() / "data";
    const std::string givenLocks = (home.Path() / "given-locks").string();
    const std::vector<Case> cases = {
        {"the lock folder FIREBIRD_LOCK names", givenLocks, givenLocks, "Нет доступа к папке " + givenLocks + "."},
        {"the data folder", data.string(), "", "Нет права записи в папку " + data.string() + "."},
    };
    fs::create_directories(data);
    GiveToAPlainUser(home);
    if (::geteuid() == 0)
    {
        ASSERT_EQ(::chown(data.c_str(), nobody, nobody), 0);
    }
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::error_code error;
        fs::create_directories(test.closed, error);
        if (::geteuid() == 0)
        {
            ASSERT_EQ(::chown(test.closed.c_str(), 0, 0), 0);
        }
        fs::permissions(test.closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        const std::string path = (data / "closed.fdb").string();
        RunInFreshProcess(home, test.lockFolder,
                          [&]
                          {
                              if (!BecomeAPlainUser())
                                  return false;
                              try
                              {
                                  CreateEmbeddedDatabase(path, kUser, SqlFolder());
                              }
                              catch (const VException& error)
                              {
                                  const std::string text = WStringToString(error.what() + error.GetDetails());
                                  return Check(text.starts_with(test.told), text) &&
                                         Check(text.find("запустите программу снова") != std::string::npos,
                                               "what to do") &&
                                         Check(text.find(".part") == std::string::npos, "no name of the making") &&
                                         Check(text.find("operating system") == std::string::npos &&
                                                   text.find("I/O error") == std::string::npos,
                                               "no engine text");
                              }
                              return Check(false, "refused");
                          });
        EXPECT_FALSE(fs::exists(path));
        fs::permissions(test.closed, fs::perms::owner_all);
        if (::geteuid() == 0)
        {
            ASSERT_EQ(::chown(test.closed.c_str(), nobody, nobody), 0);
        }
    }
}

// A home on a full disk: the engine's lock table, mapped into memory from the lock folder there, would end the
// process with SIGBUS at its first page; the start is refused in Russian with what to do instead. Only root mounts
// the small disk of the test, in a mount namespace of the test's process, so that it goes with it however it ends.
TEST(EmbeddedDatabase, AHomeOnAFullDiskIsToldAndTheProcessGoesOn)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    ScratchHome home;
    RunInFreshProcess(
        home, "",
        [&]
        {
            if (!Check(EnterOwnMountNamespace(), "a mount namespace of its own"))
                return false;
            SmallFileSystem disk(2u << 20, home.Path());
            if (!Check(disk.Mounted(), disk.SkipReason()))
                return false;
            disk.Fill();
            try
            {
                CreateEmbeddedDatabase((home.Path() / "full.fdb").string(), kUser, SqlFolder());
            }
            catch (const VException& error)
            {
                const std::string text = WStringToString(error.what() + error.GetDetails());
                // The disk is named by the folder it is mounted at, with the room it has.
                return Check(text.starts_with("На диске папки "), text) &&
                       Check(text.find("(" + home.Path().string() + ") свободно 0 МБ") != std::string::npos,
                             "the disk and its room") &&
                       Check(text.find("Освободите место") != std::string::npos, "what to do");
            }
            return Check(false, "refused");
        });
}

// A disk with room for the new database but not for it and the writes that fill it: the making is refused before any
// file is written, with the room both need, and the refusal names the database, not the file it is made in.
TEST(EmbeddedDatabase, ADiskWithoutRoomForTheNewDatabaseAndItsWritesIsTold)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    ScratchHome home;
    const fs::path path = home.Path() / "data" / "first.fdb";
    RunInFreshProcess(
        home, "",
        [&]
        {
            if (!Check(EnterOwnMountNamespace(), "a mount namespace of its own"))
                return false;
            SmallFileSystem disk(24u << 20, home.Path());
            if (!Check(disk.Mounted(), disk.SkipReason()))
                return false;
            fs::create_directories(path.parent_path());
            try
            {
                CreateEmbeddedDatabase(path.string(), kUser, SqlFolder());
            }
            catch (const VException& error)
            {
                const std::string text = WStringToString(error.what() + error.GetDetails());
                return Check(text.starts_with("На диске папки " + path.parent_path().string() +
                                              " мало места для новой базы данных."),
                             text) &&
                       Check(text.find("новой базе данных нужно не меньше 16 МБ и ещё 16 МБ для записи в неё") !=
                                 std::string::npos,
                             text) &&
                       Check(text.find(".part") == std::string::npos, "no name of the making") &&
                       Check(fs::is_empty(path.parent_path()), "no file left");
            }
            return Check(false, "refused");
        });
}
