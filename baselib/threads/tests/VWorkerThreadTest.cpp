// The worker thread: one job at a time in the order handed in, a failure taken by Wait or else logged, and the
// worker ends with its job.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/threads/VWorkerThread.h"

TEST(WorkerThread, AJobsFailureIsTakenByWaitAndTheNextJobRuns)
{
    VWorkerThread worker;
    EXPECT_FALSE(worker.Wait());
    worker.Start([] { throw std::runtime_error("не нарисован"); });
    const std::exception_ptr failure = worker.Wait();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    EXPECT_FALSE(worker.Wait());
    std::vector<int> ran;
    for (int job = 0; job < 3; ++job)
        worker.Start([&ran, job] { ran.push_back(job); });
    EXPECT_FALSE(worker.Wait());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

// A failure that no Wait takes is logged, whether the next job comes first or the worker goes; the worker waits for
// its job before it goes.
TEST(WorkerThread, AFailureNoWaitTookIsLoggedAndTheWorkerGoesAfterItsJob)
{
    VLogCapture log;
    std::atomic<bool> lastRan{false};
    {
        VWorkerThread worker;
        worker.Start([] { throw std::runtime_error("первый сбой"); });
        worker.Start([] { throw std::runtime_error("второй сбой"); });
        worker.Start([&lastRan] { lastRan = true; });
    }
    EXPECT_TRUE(lastRan);
    EXPECT_TRUE(log.Has(LogLevelError, L"первый сбой"));
    EXPECT_TRUE(log.Has(LogLevelError, L"второй сбой"));
}

// TryStart refuses a job while the one before has not ended, without waiting, and runs it once the worker is idle.
TEST(WorkerThread, TryStartRefusesWhileTheJobBeforeRuns)
{
    VWorkerThread worker;
    std::mutex mutex;
    std::unique_lock held(mutex);
    worker.Start([&mutex] { const std::lock_guard lock(mutex); });
    bool refusedRan = false;
    EXPECT_FALSE(worker.TryStart([&refusedRan] { refusedRan = true; }));
    held.unlock();
    EXPECT_FALSE(worker.Wait());
    bool ran = false;
    EXPECT_TRUE(worker.TryStart([&ran] { ran = true; }));
    EXPECT_FALSE(worker.Wait());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(refusedRan);
}
