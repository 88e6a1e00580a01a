/*
 * Passes jobs from the owner to one thread through fields guarded by a single mutex and condition
 * variable. HandIn stores the job and sets busy; Work takes it out and runs it unlocked; Ended
 * keeps its failure and clears busy, which releases whoever waits. Wait takes the failure, while
 * the next HandIn or the destructor logs one still there.
 */
#include "baselib/threads/VWorkerThread.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"

#include <utility>

VWorkerThread::~VWorkerThread()
{
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        LogUntaken();
        stopping = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

void VWorkerThread::Start(std::function<void()> next)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !busy; });
    HandIn(std::move(next));
    lock.unlock();
    changed.notify_all();
}

bool VWorkerThread::TryStart(std::function<void()> next)
{
    std::unique_lock lock(mutex);
    if (busy)
        return false;
    HandIn(std::move(next));
    lock.unlock();
    changed.notify_all();
    return true;
}

void VWorkerThread::HandIn(std::function<void()> next)
{
    // Made before any field changes: if the thread cannot be created, the worker stays idle and an
    // untaken failure is still there for Wait. The new thread blocks on the mutex until the caller
    // unlocks, so it finds the job set.
    if (!thread.joinable())
        thread = std::thread([this] { Work(); });
    LogUntaken();
    job = std::move(next);
    busy = true;
}

std::exception_ptr VWorkerThread::Wait()
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !busy; });
    return std::exchange(failure, nullptr);
}

bool VWorkerThread::IsIdle()
{
    const std::lock_guard lock(mutex);
    return !busy;
}

void VWorkerThread::Work()
{
    std::unique_lock lock(mutex);
    for (;;)
    {
        changed.wait(lock, [this] { return stopping || job; });
        if (!job)
            return;
        // Emptying job keeps the next wait from running it again; busy stays true until Ended.
        const std::function<void()> running = std::exchange(job, nullptr);
        lock.unlock();
        Ended(RunGuarded(running));
        lock.lock();
    }
}

std::exception_ptr VWorkerThread::RunGuarded(const std::function<void()>& running) noexcept
{
    try
    {
        running();
        return nullptr;
    }
    catch (...)
    {
        return std::current_exception();
    }
}

void VWorkerThread::Ended(std::exception_ptr error) noexcept
{
    {
        const std::lock_guard lock(mutex);
        failure = std::move(error);
        busy = false;
    }
    // Owners and the worker thread share this condition variable, so waking just one could wake
    // the wrong one.
    changed.notify_all();
}

void VWorkerThread::LogUntaken() noexcept
{
    const std::exception_ptr untaken = std::exchange(failure, nullptr);
    if (!untaken)
        return;
    try
    {
        std::rethrow_exception(untaken);
    }
    catch (...)
    {
        WriteLog(LogLevelError, CurrentErrorText(VErrorText::FullText));
    }
}
