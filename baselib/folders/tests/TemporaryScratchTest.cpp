// The scratch files and folders of tests and benchmarks in the system's temporary folder carry their process: what a
// killed run leaves goes with the next scratch of its kind, what a live process has stays.

#include "baselib/folders/tests/TemporaryScratch.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/folders/tests/TempFolder.h"

namespace fs = std::filesystem;

namespace
{
// A process of this user that lives until the pipe's end it waits on is closed.
class VLiveProcess
{
public:
    VLiveProcess()
    {
        if (::pipe(wait) != 0)
            return;
        process = ::fork();
        if (process == 0)
        {
            ::close(wait[1]);
            char ignored = 0;
            ::_exit(::read(wait[0], &ignored, 1) == 0 ? 0 : 1);
        }
        ::close(wait[0]);
    }
    ~VLiveProcess()
    {
        ::close(wait[1]);
        if (process > 0)
            ::waitpid(process, nullptr, 0);
    }
    VLiveProcess(const VLiveProcess&) = delete;
    VLiveProcess& operator=(const VLiveProcess&) = delete;

    pid_t process = -1;

private:
    int wait[2] = {-1, -1};
};

// The scratch folder a child killed by SIGKILL left, holding a file deep in it, a link to a file outside and a link
// to a folder outside; its log file beside it. Empty when the child did not tell it.
fs::path ScratchOfAKilledRun(const fs::path& outside)
{
    int told[2];
    if (::pipe(told) != 0)
        return {};
    RunProgramsAtOnce(1,
                      [&](int)
                      {
                          const TempFolder folder;
                          fs::create_directories(folder.Path() / "внутри" / "глубже");
                          folder.Write("внутри/глубже/файл", "байты");
                          fs::create_symlink(outside / "снаружи", folder.Path() / "внутри" / "ссылка");
                          fs::create_directory_symlink(outside, folder.Path() / "ссылка на папку");
                          std::ofstream(TemporaryScratchPath("tg-test-", ".log")) << "журнал";
                          const std::string path = folder.Path().string();
                          if (::write(told[1], path.data(), path.size()) != static_cast<ssize_t>(path.size()))
                              return 1;
                          ::raise(SIGKILL);
                          return 2;
                      });
    ::close(told[1]);
    std::string path(4096, '\0');
    const ssize_t length = ::read(told[0], path.data(), path.size());
    ::close(told[0]);
    path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return path;
}
} // namespace

TEST(TemporaryScratch, AKilledRunsScratchGoesWithTheNextOfItsKindAndALiveProcesssStays)
{
    const TempFolder outside;
    const fs::path kept = outside.Write("снаружи", "чужое");
    const fs::path killed = ScratchOfAKilledRun(outside.Path());
    ASSERT_FALSE(killed.empty());
    ASSERT_TRUE(fs::exists(killed / "внутри" / "глубже" / "файл"));
    const std::string killedProcess = killed.filename().string().substr(std::string("tg-test-").size());
    const fs::path killedLog =
        killed.parent_path() / ("tg-test-" + killedProcess.substr(0, killedProcess.find('-')) + ".log");
    ASSERT_TRUE(fs::exists(killedLog));
    const fs::path otherKind = killed.parent_path() / ("tg-other-" + killedProcess);
    fs::create_directory(otherKind);

    const VLiveProcess live;
    ASSERT_GT(live.process, 0);
    const fs::path liveFolder = killed.parent_path() / ("tg-test-" + std::to_string(live.process) + "-живой");
    fs::create_directories(liveFolder);
    std::ofstream(liveFolder / "файл") << "живой";

    const TempFolder next;
    EXPECT_FALSE(fs::exists(fs::symlink_status(killed)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(killedLog)));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(otherKind));
    EXPECT_TRUE(fs::exists(liveFolder / "файл"));
    EXPECT_NE(next.Path().filename().string().find("tg-test-" + std::to_string(::getpid()) + "-"), std::string::npos);
    fs::remove_all(liveFolder);
    fs::remove_all(otherKind);
}

namespace
{
// The process id of a child that ran the part and was killed by SIGKILL; 0 when it did not tell it, or when the part
// did not find its work done (told by the child itself, as another test's sweep may take its leftovers right after).
template <class Part> pid_t KilledRunOf(const Part& part)
{
    int told[2];
    if (::pipe(told) != 0)
        return 0;
    RunProgramsAtOnce(1,
                      [&](int)
                      {
                          if (!part())
                              return 3;
                          const pid_t self = ::getpid();
                          if (::write(told[1], &self, sizeof self) != sizeof self)
                              return 1;
                          ::raise(SIGKILL);
                          return 2;
                      });
    ::close(told[1]);
    pid_t process = 0;
    if (::read(told[0], &process, sizeof process) != sizeof process)
        process = 0;
    ::close(told[0]);
    return process;
}

// Every name of the earlier layout's scratch for the process, its random rests drawn as "-4711".
std::vector<fs::path> OldLayoutScratchOf(pid_t process)
{
    std::vector<fs::path> names;
    for (const auto& [kind, rest] : OldLayoutScratchNames)
        names.push_back(fs::temp_directory_path() / (std::string(kind) + std::to_string(process) +
                                                     std::string(rest == RandomRest ? "-4711" : rest)));
    return names;
}

// Makes each a folder holding a file, or a file, by turns.
void MakeScratch(const std::vector<fs::path>& paths)
{
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (i % 2 == 0)
        {
            fs::create_directories(paths[i] / "внутри");
            std::ofstream(paths[i] / "внутри" / "файл") << "байты";
        }
        else
            std::ofstream(paths[i]) << "байты";
}
} // namespace

// Scratch that the suite's earlier layout made straight in the system's temporary folder goes with the next run when
// its process has ended: a live process's stays, so does a user's file named like it but otherwise, and another
// user's.
TEST(TemporaryScratch, TheEarlierLayoutsScratchOfAnEndedRunGoesWithTheNextRun)
{
    const pid_t killed = KilledRunOf(
        []
        {
            const std::vector<fs::path> made = OldLayoutScratchOf(::getpid());
            MakeScratch(made);
            return std::ranges::all_of(made, [](const fs::path& path) { return fs::exists(path); });
        });
    ASSERT_GT(killed, 0);
    const std::vector<fs::path> gone = OldLayoutScratchOf(killed);
    const VLiveProcess live;
    ASSERT_GT(live.process, 0);
    std::vector<fs::path> kept = OldLayoutScratchOf(live.process);
    MakeScratch(kept);
    const std::string ended = std::to_string(killed);
    // Numbers that no process of this system has: with a leading zero, or above the system's range of process ids
    // (a date, "tg-bench-20250101").
    const std::string never = std::to_string(ProcessIdLimit() + killed);
    for (const std::string& name : {"tg-test-" + ended + "-мой", "tg-test-" + ended + "-12.txt",
                                    "fuzz-" + ended + "-мой.c4f", "inm-fuzz-" + ended + ".inm.bak",
                                    "tg-other-" + ended, "tg-bench-" + ended + "-12-", "fuzz-" + ended,
                                    "tg-bench-" + never, "fuzz-" + never + "-logs", "tg-test-0" + ended + "-12",
                                    "ride-fuzz-00" + ended + ".c4f"})
    {
        kept.push_back(fs::temp_directory_path() / name);
        std::ofstream(kept.back()) << "моё";
    }
    // Only root can make a file of another user's.
    if (::geteuid() == 0)
    {
        const fs::path others = fs::temp_directory_path() / ("tg-test-" + ended + RandomScratchRest());
        std::ofstream(others) << "чужое";
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
        kept.push_back(others);
    }

    // The next run: a process of its own, whose first scratch sweeps the temporary folder.
    ASSERT_EQ(RunProgramsAtOnce(1, [](int) { return TemporaryScratchPath("tg-test-").empty() ? 1 : 0; }),
              std::vector<int>{0});
    for (const fs::path& path : gone)
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
    for (const fs::path& path : kept)
    {
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
        fs::remove_all(path);
    }
}

// A file of the user's in the system's temporary folder named as a scratch of an ended process, of a short kind or of
// the tests' own, stays: only the suite's scratch folder is swept, where the leftover of that name goes.
TEST(TemporaryScratch, AUsersFileNamedLikeAScratchOutsideTheSuitesFolderStays)
{
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    struct Case
    {
        const char* kind;
        const char* rest;
    };
    const Case cases[] = {{"script-", ".sql"}, {"blob-", ".bin"}, {"fbk-", ""}, {"tg-test-", "-мой"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const std::string name = c.kind + std::to_string(ended) + c.rest;
        const fs::path users = fs::temp_directory_path() / name;
        std::ofstream(users) << "моё";
        const fs::path leftover = ScratchFolder() / name;
        std::ofstream(leftover) << "оставлено";
        const fs::path made = TemporaryScratchPath(c.kind, c.rest);
        EXPECT_EQ(made.parent_path(), ScratchFolder());
        EXPECT_FALSE(fs::exists(leftover));
        std::ifstream kept(users);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "моё");
        fs::remove(users);
    }
}

// The suite's scratch folder is this user's own, which no other user may write and all may look in, made so when
// missing and opened again when left closed; a name taken by a link, by a file, by a folder others may write or by
// another user's folder is refused, never followed or swept.
TEST(TemporaryScratch, TheScratchFolderIsThisUsersOwn)
{
    const TempFolder temporary;
    const TempFolder elsewhere;
    const char* given = std::getenv("TMPDIR");
    const std::string before = given != nullptr ? given : "";
    const std::shared_ptr<void> restore(nullptr,
                                        [&](void*)
                                        {
                                            if (before.empty())
                                                ::unsetenv("TMPDIR");
                                            else
                                                ::setenv("TMPDIR", before.c_str(), 1);
                                        });
    ::setenv("TMPDIR", temporary.Path().c_str(), 1);
    const fs::path name = temporary.Path() / ("tg-scratch-" + std::to_string(::geteuid()));
    struct Case
    {
        const char* what;
        std::function<void()> make;
    };
    std::vector<Case> cases = {
        {"a link to a folder", [&] { fs::create_directory_symlink(elsewhere.Path(), name); }},
        {"a link to nothing", [&] { fs::create_directory_symlink(elsewhere.Path() / "нет", name); }},
        {"a file", [&] { std::ofstream(name) << "файл"; }},
        {"a folder others may write",
         [&]
         {
             fs::create_directory(name);
             fs::permissions(name, fs::perms::all);
         }},
    };
    // Only root can make a folder of another user's.
    if (::geteuid() == 0)
        cases.push_back({"another user's folder",
                         [&]
                         {
                             fs::create_directory(name);
                             ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
                         }});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_THROW(TemporaryScratchPath("tg-test-"), std::runtime_error);
        fs::remove(name);
    }
    // Made now under a strict umask, or left closed to others by a run killed before it opened the folder: others
    // may look in (the database server reads what a test hands it there), none but the user may write.
    const Case opened[] = {
        {"made under a strict umask", [] {}},
        {"left closed to others",
         [&]
         {
             fs::create_directory(name);
             fs::permissions(name, fs::perms::owner_all);
         }},
    };
    const mode_t umask = ::umask(077);
    for (const Case& c : opened)
    {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(TemporaryScratchPath("tg-test-").parent_path(), name);
        struct stat facts
        {
        };
        ASSERT_EQ(::lstat(name.c_str(), &facts), 0);
        EXPECT_TRUE(S_ISDIR(facts.st_mode));
        EXPECT_EQ(facts.st_uid, ::geteuid());
        EXPECT_EQ(facts.st_mode & 07777, 0755u);
        fs::remove(name);
    }
    ::umask(umask);
}

// A name is of the process whose id follows its kind at once; a name of another kind, or with no id there, is of none.
TEST(TemporaryScratch, TheProcessOfANameIsReadOnlyRightAfterItsKind)
{
    struct Case
    {
        const char* name;
        pid_t process;
    };
    const Case cases[] = {
        {"tg-test-123-456", 123},   {"tg-test-123", 123},
        {"tg-test-123.log", 123},   {"tg-test-", 0},
        {"tg-test-x123", 0},        {"tg-tests-123", 0},
        {"tg-test123", 0},          {"tg-test-0", 0},
        {"tg-test-99999999999", 0}, {"tg-test-2147483647", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessOfScratch(c.name, "tg-test-"), c.process) << c.name;
}
