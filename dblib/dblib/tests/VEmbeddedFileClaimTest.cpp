// The claim of an embedded database file on a busy computer: the kernel's list of locks, which the claim reads to
// find the engines that hold the file, changes under the read while other programs take and drop their locks.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/VException.h"
#include "baselib/threads/tests/VTestThread.h"
#include "dblib/dblib/VEmbeddedFileClaim.h"

namespace fs = std::filesystem;

namespace
{
// The engine's lock table of the file in the lock folder: "fb_lock_" and the bytes of the file's device and inode.
fs::path LockTableOf(const fs::path& file, const fs::path& lockFolder)
{
    struct stat state = {};
    EXPECT_EQ(::stat(file.c_str(), &state), 0);
    unsigned char id[sizeof state.st_dev + sizeof state.st_ino];
    std::memcpy(id, &state.st_dev, sizeof state.st_dev);
    std::memcpy(id + sizeof state.st_dev, &state.st_ino, sizeof state.st_ino);
    std::string name = "fb_lock_";
    for (const unsigned char byte : id)
    {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        name += digits;
    }
    return lockFolder / name;
}

bool FlockShared(const fs::path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return descriptor >= 0 && ::flock(descriptor, LOCK_SH) == 0;
}

// A process that holds what its part takes (an engine's locks of the file and of its lock table) until the object
// goes.
class VHoldingProcess
{
public:
    explicit VHoldingProcess(const std::function<bool()>& part)
    {
        int told[2];
        int done[2];
        EXPECT_EQ(::pipe(told), 0);
        EXPECT_EQ(::pipe(done), 0);
        child = ::fork();
        if (child == 0)
        {
            ::close(told[0]);
            ::close(done[1]);
            bool taken = false;
            try
            {
                taken = part();
            }
            catch (...)
            {
            }
            char byte = taken ? 1 : 0;
            char ignored = 0;
            if (::write(told[1], &byte, 1) == 1)
                (void)::read(done[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(told[1]);
        ::close(done[0]);
        ending = done[1];
        char byte = 0;
        holds = ::read(told[0], &byte, 1) == 1 && byte == 1;
        ::close(told[0]);
    }
    ~VHoldingProcess()
    {
        ::close(ending);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    VHoldingProcess(const VHoldingProcess&) = delete;
    VHoldingProcess& operator=(const VHoldingProcess&) = delete;
    bool Holds() const { return holds; }

private:
    pid_t child = -1;
    int ending = -1;
    bool holds = false;
};

// Other programs of a busy computer, each taking many locks and dropping them together, as a program
// that ends drops all of its own: the kernel's list of locks takes several pages to read, and the lines before the
// reader's place come and go between its pages.
class VBusyLocks
{
public:
    explicit VBusyLocks(const fs::path& folder)
    {
        constexpr int Locks = 64;
        // A few cores: enough to change the list under every read, few enough to leave the other tests theirs.
        constexpr unsigned Programs = 8;
        for (unsigned core = 0; core < Programs; ++core)
            threads.emplace_back(
                [this, folder, core]
                {
                    std::vector<int> descriptors;
                    for (int i = 0; i < Locks; ++i)
                        descriptors.push_back(
                            ::open((folder / ("busy-" + std::to_string(core) + "-" + std::to_string(i))).c_str(),
                                   O_RDWR | O_CREAT | O_CLOEXEC, 0600));
                    while (!stop.load(std::memory_order_relaxed))
                    {
                        for (const int descriptor : descriptors)
                            ::flock(descriptor, LOCK_SH);
                        for (const int descriptor : descriptors)
                            ::flock(descriptor, LOCK_UN);
                    }
                    for (const int descriptor : descriptors)
                        ::close(descriptor);
                });
    }
    ~VBusyLocks()
    {
        stop = true;
        for (VTestThread& thread : threads)
            thread.Join();
    }
    VBusyLocks(const VBusyLocks&) = delete;
    VBusyLocks& operator=(const VBusyLocks&) = delete;

private:
    std::vector<VTestThread> threads;
    std::atomic<bool> stop{false};
};
} // namespace

// isql-fb given the user's engine folder but a lock folder of its own holds the file through a lock table no program
// shares, beside a program of the suite that holds it with its claim: the start waits the sharer's window for the
// stranger to turn out a sharer on its way in, and is refused however the kernel's list of locks changes meanwhile.
// Beside the program alone, and beside isql-fb given the user's lock folder too (a sharer that makes no claim, which
// a start with no claim beside it does not wait for), the start shares the file every time.
TEST(EmbeddedFileClaim, AStrangersHoldIsSeenWhileOtherProgramsTakeAndDropTheirLocks)
{
    struct Case
    {
        const char* name;
        bool program;
        // The lock folder of isql-fb beside the program: none when it does not run.
        const char* isqlLocks;
        bool refused;
    };
    for (const Case& c : {Case{"a stranger beside the program", true, "other locks", true},
                          Case{"the program alone", true, nullptr, false},
                          Case{"a sharer without a claim alone", false, "own locks", false}})
    {
        SCOPED_TRACE(c.name);
        const fs::path scratch = TemporaryScratchOf("занятый файл");
        const fs::path own = scratch / "own locks";
        fs::create_directories(own);
        fs::create_directories(scratch / "other locks");
        const fs::path file = scratch / "vornek3.fdb";
        std::ofstream(file) << "database";
        {
            const VHoldingProcess program(
                [&]
                {
                    if (!c.program)
                        return true;
                    if (!FlockShared(LockTableOf(file, own)))
                        return false;
                    // Held until the process ends.
                    static const VEmbeddedFileClaim claim(file.string(), own.string());
                    return FlockShared(file);
                });
            ASSERT_TRUE(program.Holds());
            const VHoldingProcess isql(
                [&]
                {
                    return c.isqlLocks == nullptr ||
                           (FlockShared(LockTableOf(file, scratch / c.isqlLocks)) && FlockShared(file));
                });
            ASSERT_TRUE(isql.Holds());
            const VBusyLocks busy(scratch);
            // A refused start waits the sharer's window out; one that shares the file goes at once.
            const int starts = c.refused ? 2 : 20;
            for (int start = 0; start < starts; ++start)
                if (c.refused)
                    EXPECT_THROW(VEmbeddedFileClaim(file.string(), own.string()), VException) << "start " << start;
                else
                    EXPECT_NO_THROW(VEmbeddedFileClaim(file.string(), own.string())) << "start " << start;
        }
        std::error_code error;
        fs::remove_all(scratch, error);
    }
}
