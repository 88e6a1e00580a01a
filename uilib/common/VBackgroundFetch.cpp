#include "uilib/common/VBackgroundFetch.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <wx/app.h>

namespace
{
// The works of all fetchers whose threads have not yet released what they held.
std::mutex threadsMutex;
std::condition_variable threadsChanged;
int threadCount = 0;

void CountThread(int change)
{
    const std::lock_guard lock(threadsMutex);
    threadCount += change;
    threadsChanged.notify_all();
}
} // namespace

VBackgroundFetch::VBackgroundFetch() : running(std::make_shared<int>(0)) {}

bool VBackgroundFetch::WaitForAll(std::chrono::milliseconds limit)
{
    std::unique_lock lock(threadsMutex);
    return threadsChanged.wait_for(lock, limit, [] { return threadCount == 0; });
}

VBackgroundFetch::Post VBackgroundFetch::Poster() const
{
    return [owner = std::weak_ptr<int>(running)](std::function<void()> step)
    {
        if (wxTheApp != nullptr)
            wxTheApp->CallAfter(
                [owner, step = std::move(step)]
                {
                    if (!owner.expired())
                        step();
                });
    };
}

void VBackgroundFetch::Run(std::function<void()> work, Done done)
{
    CountThread(1);
    std::thread worker;
    try
    {
        worker = std::thread(
            [owner = std::weak_ptr<int>(running), work = std::move(work), done = std::move(done)]() mutable
            {
                std::exception_ptr error;
                try
                {
                    work();
                }
                catch (...)
                {
                    error = std::current_exception();
                }
                // The work's captures go on this thread: the objects it shared may be the last references.
                work = nullptr;
                // The owner is tested on the GUI thread, where the window is destroyed, so it cannot go in between.
                if (wxTheApp != nullptr)
                    wxTheApp->CallAfter(
                        [owner = std::move(owner), done = std::move(done), error]
                        {
                            if (const std::shared_ptr<int> count = owner.lock())
                            {
                                --*count;
                                done(error);
                            }
                        });
                CountThread(-1);
            });
    }
    catch (...)
    {
        CountThread(-1);
        throw;
    }
    // Counted once the thread runs: a thread that cannot start raises here and leaves the fetcher idle.
    ++*running;
    worker.detach();
}
