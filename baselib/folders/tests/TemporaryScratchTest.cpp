// The scratch files and folders of tests and benchmarks in the system's temporary folder carry their process: what a
// killed run leaves goes with the next scratch of its kind, what a live process has stays.

#include "baselib/folders/tests/TemporaryScratch.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
