/*
 * Hands one job at a time to a single thread through `job` and `busy`, both guarded by the mutex.
 * Start sets them, Work takes the job and runs it unlocked, and Ended clears `busy`, which
 * releases whoever waits in Start, Wait or the destructor.
 */
#include "grlib/sheets/VSheetWorker.h"

#include "grlib/drawing/CairoHelpers.h"

#include <utility>

VSheetWorker::~VSheetWorker()
{
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
        stopping = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

void VSheetWorker::Start(std::function<void()> next)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !busy; });
    // Made before `busy` is set: if this throws, the worker stays idle and a later Wait does not
    // block.
    if (!thread.joinable())
        thread = std::thread([this] { Work(); });
    job = std::move(next);
    busy = true;
    lock.unlock();
    changed.notify_all();
}

std::exception_ptr VSheetWorker::Wait()
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !busy; });
    return std::exchange(failure, nullptr);
}

void VSheetWorker::Work()
{
    std::unique_lock lock(mutex);
    for (;;)
    {
        changed.wait(lock, [this] { return stopping || job; });
        if (!job)
            return;
        // Emptied under the lock, so the next pass waits for a new job instead of running this one
        // twice.
        const std::function<void()> running = std::exchange(job, nullptr);
        lock.unlock();
        std::exception_ptr error;
        try
        {
            const std::lock_guard drawing(DrawingPassLock());
            running();
        }
        catch (...)
        {
            error = std::current_exception();
        }
        Ended(std::move(error));
        lock.lock();
    }
}

void VSheetWorker::Ended(std::exception_ptr error) noexcept
{
    {
        const std::lock_guard lock(mutex);
        // Overwrites a failure nobody took, even with null, so Wait has to come before the next
        // Start to see it.
        failure = std::move(error);
        busy = false;
    }
    changed.notify_all();
}
