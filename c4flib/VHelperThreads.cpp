#include "c4flib/VHelperThreads.h"

#include <mutex>
#include <vector>

#include <unistd.h>

namespace
{
// More idle threads than this are ended as they are given back: no more run at once in the suite's programs.
constexpr std::size_t MostIdle = 16;

struct VIdleThreads
{
    std::mutex mutex;
    // The process whose threads they are: a child forked from it has none of them.
    pid_t process = getpid();
    std::vector<std::unique_ptr<VWorkerThread>> threads;

    // Under the lock. In a forked child the parent's threads are forgotten, never waited for: they do not run there.
    void ForgetOtherProcesses()
    {
        if (process == getpid())
            return;
        for (std::unique_ptr<VWorkerThread>& thread : threads)
            static_cast<void>(thread.release());
        threads.clear();
        process = getpid();
    }
};

VIdleThreads& Idle()
{
    static VIdleThreads idle;
    return idle;
}
} // namespace

std::unique_ptr<VWorkerThread> VHelperThreads::Take()
{
    {
        VIdleThreads& idle = Idle();
        const std::lock_guard lock(idle.mutex);
        idle.ForgetOtherProcesses();
        if (!idle.threads.empty())
        {
            std::unique_ptr<VWorkerThread> helper = std::move(idle.threads.back());
            idle.threads.pop_back();
            return helper;
        }
    }
    return std::make_unique<VWorkerThread>();
}

void VHelperThreads::GiveBack(std::unique_ptr<VWorkerThread> helper)
{
    VIdleThreads& idle = Idle();
    {
        const std::lock_guard lock(idle.mutex);
        idle.ForgetOtherProcesses();
        if (idle.threads.size() < MostIdle)
        {
            idle.threads.push_back(std::move(helper));
            return;
        }
    }
    // Ended outside the lock: its job may still be running.
    helper.reset();
}
