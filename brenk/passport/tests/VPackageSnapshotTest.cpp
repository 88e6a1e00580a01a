// The copies of a package that an import reads: a copy left by a process that was killed is removed by the next
// snapshot, a copy that a live process holds is not, and snapshots taken at once leave nothing behind them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/tests/RemovalRace.h"
#include "baselib/threads/tests/VTestThread.h"
#include "brenk/passport/VPackageSnapshot.h"

namespace fs = std::filesystem;

namespace
{
// The test's own temporary folder (a Cyrillic name with a space) as the process's TMPDIR, and a package to copy.
class PackageSnapshot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(tmp);
        fs::create_directories(package);
        temp.Write("пакет ГОРС/CAT.00.xml", "<objects/>");
        ::setenv("TMPDIR", tmp.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TMPDIR"); }

    // The copies now in the temporary folder, sorted.
    std::vector<fs::path> Copies() const
    {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(tmp))
            if (entry.path().filename().string().starts_with("tg-passport-package-"))
                copies.push_back(entry.path());
        std::sort(copies.begin(), copies.end());
        return copies;
    }

    // A child process that takes a snapshot and stays, holding it, until it is killed; its copy's path.
    fs::path CopyOfAnotherProcess(pid_t& child)
    {
        int pipeEnds[2];
        EXPECT_EQ(::pipe(pipeEnds), 0);
        child = ::fork();
        if (child == 0)
        {
            ::close(pipeEnds[0]);
            const VPackageSnapshot snapshot(package);
            const std::string path = snapshot.Folder().string() + "\n";
            if (::write(pipeEnds[1], path.data(), path.size()) != static_cast<ssize_t>(path.size()))
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(pipeEnds[1]);
        std::string path;
        char c = 0;
        while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n')
            path += c;
        ::close(pipeEnds[0]);
        return path;
    }

    static void Kill(pid_t child)
    {
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    TempFolder temp;
    const fs::path tmp = temp.Path() / "временная папка";
    const fs::path package = temp.Path() / "пакет ГОРС";
};
} // namespace

TEST_F(PackageSnapshot, RemovesTheCopyOfAKilledImportAndKeepsTheLiveOnes)
{
    pid_t killed = 0;
    const fs::path left = CopyOfAnotherProcess(killed);
    ASSERT_TRUE(fs::exists(left / "CAT.00.xml"));
    Kill(killed);
    pid_t running = 0;
    const fs::path held = CopyOfAnotherProcess(running);
    ASSERT_TRUE(fs::exists(held / "CAT.00.xml"));
    {
        const VPackageSnapshot own(package);
        const VPackageSnapshot second(package);
        // The killed import's copy is gone; the other process's copy and this process's two stay.
        std::vector<fs::path> kept{held, own.Folder(), second.Folder()};
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(Copies(), kept);
        EXPECT_TRUE(fs::exists(own.Folder() / "CAT.00.xml"));
    }
    Kill(running);
    const VPackageSnapshot after(package);
    EXPECT_EQ(Copies(), std::vector<fs::path>{after.Folder()});
}

// Copies of killed imports that another import clears meanwhile (random files and folders of a seed go under the
// sweep's feet) are taken as cleared: the snapshot is taken, nothing is told, and no copy but its own is left. Eight
// seeds at least, and more until a removal was begun and made while a snapshot was taken.
TEST_F(PackageSnapshot, StaleCopiesThatAnotherImportClearsMeanwhileAreTakenAsCleared)
{
    const auto raceOfSeed = [&](unsigned seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        VRaceTree stale;
        for (const char* name : {"tg-passport-package-убит1", "tg-passport-package-убит 2"})
        {
            fs::create_directories(tmp / name);
            const VRaceTree made = MakeRaceTree(tmp / name, seed, 80, {".xml", ""});
            stale.folders.insert(stale.folders.end(), made.folders.begin(), made.folders.end());
            stale.files.insert(stale.files.end(), made.files.begin(), made.files.end());
        }
        VLogCapture log;
        VRaceRemover remover(stale, seed);
        std::optional<VPackageSnapshot> own;
        const bool met = remover.MetWhile([&] { own.emplace(package); });
        remover.Stop();
        EXPECT_EQ(Copies(), std::vector<fs::path>{own->Folder()});
        own.reset();
        EXPECT_EQ(log.Texts(LogLevelWarn), std::vector<std::string>());
        return met;
    };
    const VRaces races = RaceSeeds(8, raceOfSeed);
    EXPECT_TRUE(races.met) << "no removal met a snapshot in " << races.seeds << " seeds";
}

// A temporary folder named through a link (TMPDIR on another disk): the copy of a killed import goes from it as from
// the folder itself, and nothing is told.
TEST_F(PackageSnapshot, TheCopyOfAKilledImportGoesFromATemporaryFolderNamedThroughALink)
{
    const fs::path linked = temp.Path() / "ссылка на временную папку";
    fs::create_directory_symlink(tmp, linked);
    ::setenv("TMPDIR", linked.c_str(), 1);
    pid_t killed = 0;
    ASSERT_TRUE(fs::exists(CopyOfAnotherProcess(killed) / "CAT.00.xml"));
    Kill(killed);
    VLogCapture log;
    {
        const VPackageSnapshot own(package);
        EXPECT_EQ(Copies(), std::vector<fs::path>{tmp / own.Folder().filename()});
    }
    EXPECT_EQ(log.Texts(LogLevelWarn), std::vector<std::string>());
    EXPECT_EQ(Copies(), std::vector<fs::path>());
}

TEST_F(PackageSnapshot, SnapshotsTakenAtOnceEachHoldTheirCopyAndLeaveNothingInTheTemporaryFolder)
{
    // Threads lock as separate processes do: each opens the lock file on its own.
    constexpr int Threads = 8;
    constexpr int Snapshots = 40;
    std::atomic<int> copied{0};
    std::vector<VTestThread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < Snapshots; ++i)
                    try
                    {
                        const VPackageSnapshot snapshot(package);
                        if (fs::exists(snapshot.Folder() / "CAT.00.xml"))
                            ++copied;
                    }
                    catch (...)
                    {
                        // A copy that another snapshot took for stale: counted as not copied.
                    }
            });
    for (VTestThread& thread : threads)
        thread.Join();
    EXPECT_EQ(copied.load(), Threads * Snapshots);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(tmp))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
}
