// The engine's lock folders of the user's homes on the memory file system: a program claims its own for as long as it
// lives, the next start clears what ended or killed programs left and no process uses, and every program of one home
// takes the same folder whatever its environment. Each program is a process of its own with HOME in a scratch folder.

#include "dblib/dblib/EmbeddedLockFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/tests/RemovalRace.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/EmbeddedLockClaim.h"
#include "dblib/dblib/VIBDatabase.h"

namespace fs = std::filesystem;

namespace
{
const char* const kUser = "VELTA";
// The embedded engine checks no password.
const char* const kPassword = "";

// The environment of a program started in the home: XDG_RUNTIME_DIR set to the folder given or unset.
struct VStart
{
    fs::path home;
    fs::path runtime;
};

void EnterHome(const VStart& start)
{
    ::setenv("HOME", start.home.c_str(), 1);
    ::unsetenv("FIREBIRD_LOCK");
    if (start.runtime.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", start.runtime.c_str(), 1);
}

// Closes every descriptor of the process but the standard ones and those given.
void KeepOnly(const std::vector<int>& kept)
{
    std::vector<int> open;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
        open.push_back(std::stoi(entry.path().filename().string()));
    for (const int descriptor : open)
        if (descriptor > 2 && std::find(kept.begin(), kept.end(), descriptor) == kept.end())
            ::close(descriptor);
}

bool Check(bool condition, const std::string& what)
{
    if (!condition)
        std::cerr << "failed: " << what << std::endl;
    return condition;
}

// Starts a program in the home that runs the scenario and ends with exit (0 when it returned true), or waits first
// for a byte on its pipe when it is to stay until told. The parent gets a byte on ready once the scenario returned.
class VProgram
{
public:
    VProgram(const VStart& start, const std::function<bool()>& scenario, bool stays = false)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        process = ::fork();
        if (process == 0)
        {
            // Only its own ends of its own pipes: a program started before holds none of another's, whose end
            // would then never be seen.
            KeepOnly({toChild[0], fromChild[1]});
            EnterHome(start);
            bool done = false;
            try
            {
                done = scenario();
            }
            catch (...)
            {
                std::cerr << WStringToString(CurrentErrorText(VErrorText::FullText)) << std::endl;
            }
            const char byte = done ? '1' : '0';
            [[maybe_unused]] const ssize_t told = ::write(fromChild[1], &byte, 1);
            char go = 0;
            if (stays && ::read(toChild[0], &go, 1) < 0)
                std::exit(1);
            std::exit(done ? 0 : 1);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        go = toChild[1];
        ready = fromChild[0];
    }
    ~VProgram() { End(); }
    VProgram(const VProgram&) = delete;
    VProgram& operator=(const VProgram&) = delete;

    // Whether the scenario returned true (the program may then stay until End).
    bool Succeeded()
    {
        char byte = 0;
        return ready >= 0 && ::read(ready, &byte, 1) == 1 && byte == '1';
    }
    // Lets it end; its exit code, or 128 and the signal that ended it.
    int End()
    {
        if (process <= 0)
            return -1;
        if (go >= 0)
            ::close(go);
        go = -1;
        int status = 0;
        ::waitpid(process, &status, 0);
        process = 0;
        if (ready >= 0)
            ::close(ready);
        ready = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Kill() const { ::kill(process, SIGKILL); }

private:
    pid_t process = -1;
    int go = -1;
    int ready = -1;
};

// A home of its own for one test; the home's lock folder is that of the temp folder the working folders give it.
class VHome
{
public:
    fs::path Path() const { return folder.Path(); }
    fs::path LockFolder() const { return OwnEmbeddedLockFolder(folder.Path() / "Vornek3" / "temp", ::geteuid()); }

private:
    TempFolder folder;
};

// Dates the folder back past the minute a folder of an older program is given before it is cleared.
void DateBack(const fs::path& folder)
{
    const struct timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, folder.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Whether a process holds the folder: its exclusive lock cannot be had.
bool IsClaimed(const fs::path& folder)
{
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool held = opened >= 0 && ::flock(opened, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (opened >= 0)
        ::close(opened);
    return held;
}

bool Takes(const fs::path& expected)
{
    return Check(EmbeddedLockFolder() == expected.string(),
                 "the lock folder " + EmbeddedLockFolder() + " is " + expected.string());
}

// Whether the folders are gone once a program of the home has started and ended: a start that another start clearing
// the same folder at that moment keeps from it leaves it to the next, so programs are started until they are gone.
bool ClearedByAStart(const VHome& home, const std::vector<fs::path>& folders)
{
    return WaitFor(
        [&]
        {
            VProgram start({home.Path(), {}}, [&] { return Takes(home.LockFolder()); });
            return start.Succeeded() && start.End() == 0 &&
                   std::none_of(folders.begin(), folders.end(), [](const fs::path& f) { return fs::exists(f); });
        },
        std::chrono::seconds(60), std::chrono::milliseconds(100));
}

bool CreatesAndOpens(const fs::path& database)
{
    CreateEmbeddedDatabase(database.string(), kUser, TG_SQL_DIR);
    VIBDatabase connection;
    connection.ConnectEmbedded(database.c_str(), kUser, kPassword, VConnectLogging::Quiet);
    return Check(connection.IsConnected(), "connected");
}

// The memory folder a private runtime folder of the test is made in, and the folder: one that XDG_RUNTIME_DIR may
// name, of the user's alone, on a memory file system.
fs::path PrivateRuntimeFolder(const TempFolder& owner)
{
    const fs::path runtime = "/dev/shm/tg-test-runtime-" + owner.Path().filename().string();
    ::mkdir(runtime.c_str(), 0700);
    return runtime;
}
} // namespace

// A program killed while its engine works leaves its folder; the next start of any home clears it, and a program
// that ends leaves none.
TEST(EmbeddedLockClaim, AKilledProgramsFolderIsClearedByTheNextStartAndAnEndedOneLeavesNone)
{
    VHome killedHome;
    VHome nextHome;
    {
        VProgram killed(
            {killedHome.Path(), {}},
            [&] { return Takes(killedHome.LockFolder()) && CreatesAndOpens(killedHome.Path() / "k.fdb"); }, true);
        ASSERT_TRUE(killed.Succeeded());
        killed.Kill();
        EXPECT_EQ(killed.End(), 128 + SIGKILL);
    }
    ASSERT_TRUE(fs::is_directory(killedHome.LockFolder()));
    DateBack(killedHome.LockFolder());
    EXPECT_TRUE(ClearedByAStart(nextHome, {killedHome.LockFolder()}));
    EXPECT_FALSE(fs::exists(nextHome.LockFolder()));
}

// A folder a program of the suite claims, or that a process holds a file of without a claim (a program of an older
// release, a tool given it as FIREBIRD_LOCK), stays through the next start; once neither, it goes.
TEST(EmbeddedLockClaim, AFolderInUseStays)
{
    VHome usedHome;
    VHome oldHome;
    VHome nextHome;
    VProgram user(
        {usedHome.Path(), {}},
        [&] { return Takes(usedHome.LockFolder()) && CreatesAndOpens(usedHome.Path() / "u.fdb"); }, true);
    ASSERT_TRUE(user.Succeeded());
    EXPECT_TRUE(IsClaimed(usedHome.LockFolder()));
    DateBack(usedHome.LockFolder());
    // An older program's folder: no claim, one of its files held open.
    const fs::path old = oldHome.LockFolder();
    ASSERT_EQ(::mkdir(old.c_str(), 0700), 0);
    const int held = ::open((old / "fb_lock_table").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    DateBack(old);
    const auto bothStay = [&]
    {
        return Takes(nextHome.LockFolder()) && Check(fs::is_directory(usedHome.LockFolder()), "claimed") &&
               Check(fs::exists(old / "fb_lock_table"), "held");
    };
    {
        VProgram next({nextHome.Path(), {}}, bothStay);
        EXPECT_TRUE(next.Succeeded());
        EXPECT_EQ(next.End(), 0);
    }
    ::close(held);
    // The program of the used home ends and takes its folder with it (or, when another start was clearing it at
    // that moment, the next start does), and the next start clears the older program's folder: a start that runs at
    // the same moment may be the one that does.
    EXPECT_EQ(user.End(), 0);
    EXPECT_TRUE(ClearedByAStart(nextHome, {old, usedHome.LockFolder()}));
    // A folder changed within the last minute stays however it looks: an older program may have just made it.
    ASSERT_EQ(::mkdir(old.c_str(), 0700), 0);
    VProgram soon({nextHome.Path(), {}},
                  [&] { return Takes(nextHome.LockFolder()) && Check(fs::exists(old), "a fresh folder kept"); });
    EXPECT_TRUE(soon.Succeeded());
    EXPECT_EQ(soon.End(), 0);
    fs::remove_all(old);
}

// A killed program's folder that another program clears meanwhile (random files and whole folders of a seeded tree in
// it go under its feet) is cleared whole: what went counts as removed. Eight seeds at least, and more until a removal
// was begun and made while a clearing ran.
TEST(EmbeddedLockClaim, WhatGoesWhileAFolderIsClearedCountsAsRemoved)
{
    const auto raceOfSeed = [](unsigned seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A folder of a lock folder's name in a folder of the test's own: one in the memory folder may be cleared at
        // that moment by another program's start (a test beside this one), each clearing then keeping the other from
        // it.
        const TempFolder own;
        const fs::path folder = own.Path() / VHome().LockFolder().filename();
        EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
        std::ofstream(folder / "fb_lock_table") << "x";
        // The other program removes below the folder, so that the folder itself stays as old as it was dated.
        fs::create_directories(folder / "вложенная папка");
        const VRaceTree made = MakeRaceTree(folder / "вложенная папка", seed, 160);
        DateBack(folder);
        VRaceRemover remover(made, seed);
        const bool met = remover.MetWhile([&] { EXPECT_TRUE(ClearUnusedLockFolder(folder)); });
        remover.Stop();
        EXPECT_FALSE(fs::exists(folder));
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        return met;
    };
    const VRaces races = RaceSeeds(8, raceOfSeed);
    EXPECT_TRUE(races.met) << "no removal met a clearing in " << races.seeds << " seeds";
}

// Only the user's own folders go: a link of the name, a folder open to others and another user's folder stay, and
// nothing a link leads to is touched.
TEST(EmbeddedLockClaim, OnlyTheUsersOwnFoldersAreCleared)
{
    if (LacksRoot())
        GTEST_SKIP() << "another user's folder needs root";
    constexpr uid_t nobody = 65534;
    VHome link;
    VHome open;
    VHome foreign;
    VHome nextHome;
    TempFolder victim;
    const fs::path kept = victim.Write("kept.txt", "kept");
    fs::permissions(victim.Path(), fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(victim.Path(), link.LockFolder());
    ASSERT_EQ(::mkdir(open.LockFolder().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(open.LockFolder().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(foreign.LockFolder().c_str(), 0700), 0);
    ASSERT_EQ(::chown(foreign.LockFolder().c_str(), nobody, nobody), 0);
    for (const VHome* planted : {&link, &open, &foreign})
        DateBack(planted->LockFolder());
    VProgram next({nextHome.Path(), {}},
                  [&]
                  {
                      return Takes(nextHome.LockFolder()) &&
                             Check(fs::is_symlink(link.LockFolder()), "the link stays") &&
                             Check(fs::exists(kept), "what it leads to stays") &&
                             Check(fs::is_directory(open.LockFolder()), "the open folder stays") &&
                             Check(fs::is_directory(foreign.LockFolder()), "the other user's folder stays");
                  });
    EXPECT_TRUE(next.Succeeded());
    EXPECT_EQ(next.End(), 0);
    for (const VHome* planted : {&link, &open, &foreign})
        fs::remove_all(planted->LockFolder());
}

// Programs of one home, started from a session (XDG_RUNTIME_DIR a private folder in memory) and without one, take one
// folder and share one lock table: the second opens the database the first holds open, which a second lock table
// would be refused.
TEST(EmbeddedLockClaim, ProgramsOfOneHomeWithAndWithoutARuntimeFolderShareOneLockTable)
{
    VHome home;
    const fs::path runtime = PrivateRuntimeFolder(TempFolder());
    const fs::path database = home.Path() / "shared.fdb";
    VProgram first(
        {home.Path(), runtime}, [&] { return Takes(home.LockFolder()) && CreatesAndOpens(database); }, true);
    ASSERT_TRUE(first.Succeeded());
    VProgram second({home.Path(), {}},
                    [&]
                    {
                        VIBDatabase connection;
                        connection.ConnectEmbedded(database.c_str(), kUser, kPassword, VConnectLogging::Quiet);
                        return Takes(home.LockFolder()) && Check(connection.IsConnected(), "the second connected");
                    });
    EXPECT_TRUE(second.Succeeded());
    EXPECT_EQ(second.End(), 0);
    EXPECT_EQ(first.End(), 0);
    EXPECT_FALSE(fs::exists(home.LockFolder()));
    fs::remove_all(runtime);
}

// Programs that start at once, of one home and of others, with a leftover to clear: each takes its home's folder
// and keeps it while it runs, and none is left once they have ended.
TEST(EmbeddedLockClaim, ProgramsStartingAtOnceKeepTheirFoldersAndLeaveNone)
{
    constexpr int Homes = 3;
    constexpr int PerHome = 3;
    std::vector<VHome> homes(Homes);
    VHome leftover;
    ASSERT_EQ(::mkdir(leftover.LockFolder().c_str(), 0700), 0);
    DateBack(leftover.LockFolder());
    std::vector<std::unique_ptr<VProgram>> programs;
    for (int i = 0; i < Homes * PerHome; ++i)
    {
        const VHome& home = homes[static_cast<std::size_t>(i % Homes)];
        programs.push_back(std::make_unique<VProgram>(
            VStart{home.Path(), i % 2 == 0 ? fs::path() : fs::path("/nonexistent")},
            [&home]
            {
                CheckEmbeddedLockFolder();
                return Takes(home.LockFolder()) && Check(fs::is_directory(home.LockFolder()), "claimed");
            },
            true));
    }
    for (const auto& program : programs)
        EXPECT_TRUE(program->Succeeded());
    // All are running: every home's folder is there and held.
    for (const VHome& home : homes)
        EXPECT_TRUE(IsClaimed(home.LockFolder())) << home.LockFolder();
    for (const auto& program : programs)
        EXPECT_EQ(program->End(), 0);
    for (const VHome& home : homes)
        EXPECT_FALSE(fs::exists(home.LockFolder())) << home.LockFolder();
    EXPECT_TRUE(ClearedByAStart(homes[0], {leftover.LockFolder()}));
}

// A process the clearing cannot look into (one of another PID namespace, as in a container; one of the user that may
// not be traced) shows in /proc no file it holds: an engine's lock of a file in the folder keeps it all the same.
TEST(EmbeddedLockClaim, AFolderWhoseFileAnUnseenProcessLocksStays)
{
    if (LacksRoot())
        GTEST_SKIP() << "a process of another user that may not be traced needs root";
    constexpr uid_t nobody = 65534;
    VHome home;
    const fs::path folder = OwnEmbeddedLockFolder(home.Path() / "Vornek3" / "temp", nobody);
    const auto asNobody = [] { return ::setgid(nobody) == 0 && ::setuid(nobody) == 0; };
    VProgram engine(
        {home.Path(), {}},
        [&]
        {
            // As the engine holds its lock table: a shared lock of the file, for the process's life.
            const int table = asNobody() && ::prctl(PR_SET_DUMPABLE, 0) == 0 && ::mkdir(folder.c_str(), 0700) == 0
                                  ? ::open((folder / "fb_lock_table").c_str(), O_RDWR | O_CREAT, 0600)
                                  : -1;
            return Check(table >= 0 && ::flock(table, LOCK_SH) == 0, "the table locked");
        },
        true);
    ASSERT_TRUE(engine.Succeeded());
    DateBack(folder);
    VProgram clearer({home.Path(), {}},
                     [&]
                     {
                         if (!Check(asNobody(), "nobody"))
                             return false;
                         ClearUnusedLockFolders("/dev/shm");
                         return Check(fs::exists(folder / "fb_lock_table"), "the locked folder stays");
                     });
    EXPECT_TRUE(clearer.Succeeded());
    EXPECT_EQ(clearer.End(), 0);
    EXPECT_EQ(engine.End(), 0);
    fs::remove_all(folder);
}

// A program that starts while another of its home ends, and a third of another home clearing at that moment: round
// after round, the starting one keeps a folder that is there and claimed while it runs, and works through it.
TEST(EmbeddedLockClaim, AProgramStartingWhileAnotherOfItsHomeEndsKeepsItsFolder)
{
    constexpr int Rounds = 8;
    VHome home;
    VHome otherHome;
    const fs::path database = home.Path() / "r.fdb";
    const auto opens = [&]
    {
        VIBDatabase connection;
        connection.ConnectEmbedded(database.c_str(), kUser, kPassword, VConnectLogging::Quiet);
        return Takes(home.LockFolder()) && Check(connection.IsConnected(), "connected");
    };
    auto ending = std::make_unique<VProgram>(
        VStart{home.Path(), {}}, [&] { return CreatesAndOpens(database); }, true);
    ASSERT_TRUE(ending->Succeeded());
    for (int round = 0; round < Rounds; ++round)
    {
        auto starting = std::make_unique<VProgram>(VStart{home.Path(), {}}, opens, true);
        VProgram clearer({otherHome.Path(), {}}, [&] { return Takes(otherHome.LockFolder()); });
        EXPECT_EQ(ending->End(), 0);
        ASSERT_TRUE(starting->Succeeded()) << round;
        EXPECT_TRUE(IsClaimed(home.LockFolder())) << round;
        EXPECT_TRUE(clearer.Succeeded());
        EXPECT_EQ(clearer.End(), 0);
        ending = std::move(starting);
    }
    EXPECT_EQ(ending->End(), 0);
}

// A program started by one of the suite (through the desktop's opener) finds the home's own folder named in its
// environment: it claims it all the same, so that a start of another home never clears it before its engine comes,
// and takes it with it at its end.
TEST(EmbeddedLockClaim, AFolderHandedDownInTheEnvironmentIsClaimed)
{
    VHome home;
    VHome nextHome;
    VProgram started(
        {home.Path(), {}},
        [&]
        {
            ::setenv("FIREBIRD_LOCK", home.LockFolder().c_str(), 1);
            return Takes(home.LockFolder());
        },
        true);
    ASSERT_TRUE(started.Succeeded());
    EXPECT_TRUE(IsClaimed(home.LockFolder()));
    DateBack(home.LockFolder());
    {
        VProgram next({nextHome.Path(), {}}, [&] { return Takes(nextHome.LockFolder()); });
        EXPECT_TRUE(next.Succeeded());
        EXPECT_EQ(next.End(), 0);
    }
    EXPECT_TRUE(fs::is_directory(home.LockFolder()));
    EXPECT_EQ(started.End(), 0);
    EXPECT_FALSE(fs::exists(home.LockFolder()));
}
