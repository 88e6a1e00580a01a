#include "uilib/common/VBackgroundFetch.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <wx/app.h>

namespace
{
// The threads of every fetcher. A thread is joined once its work has ended and released what it held: at the next
// start of a work, at a wait for all works, and at the latest when the program ends; none is left to run on its own.
class VFetchThreads
{
public:
    VFetchThreads() = default;
    VFetchThreads(const VFetchThreads&) = delete;
    VFetchThreads& operator=(const VFetchThreads&) = delete;
    ~VFetchThreads() { Join(TakeAll()); }

    // Starts the thread and keeps it; a thread that cannot start raises here and nothing is kept.
    void Start(std::function<void()> body)
    {
        Join(TakeEnded());
        const std::lock_guard lock(mutex);
        threads.emplace_back(
            [this, body = std::move(body)]() mutable
            {
                body();
                body = nullptr;
                Ended(std::this_thread::get_id());
            });
        ++running;
    }

    bool WaitForAll(std::chrono::milliseconds limit)
    {
        bool done = false;
        {
            std::unique_lock lock(mutex);
            done = changed.wait_for(lock, limit, [this] { return running == 0; });
        }
        Join(TakeEnded());
        return done;
    }

    // Queues a step for the GUI thread while the application takes them. The application is closed under the same
    // lock, so a work never reaches one that is going.
    void ToGui(std::function<void()> step)
    {
        const std::lock_guard lock(guiMutex);
        if (guiOpen && wxTheApp != nullptr)
            wxTheApp->CallAfter(std::move(step));
    }

    void CloseGui()
    {
        const std::lock_guard lock(guiMutex);
        guiOpen = false;
    }

private:
    // Called last on a thread of a work, which then only returns.
    void Ended(std::thread::id id)
    {
        const std::lock_guard lock(mutex);
        ended.push_back(id);
        --running;
        changed.notify_all();
    }

    std::list<std::thread> TakeEnded()
    {
        std::list<std::thread> taken;
        const std::lock_guard lock(mutex);
        for (auto thread = threads.begin(); thread != threads.end();)
        {
            const auto next = std::next(thread);
            if (std::find(ended.begin(), ended.end(), thread->get_id()) != ended.end())
                taken.splice(taken.end(), threads, thread);
            thread = next;
        }
        ended.clear();
        return taken;
    }

    std::list<std::thread> TakeAll()
    {
        const std::lock_guard lock(mutex);
        ended.clear();
        return std::move(threads);
    }

    static void Join(std::list<std::thread> taken)
    {
        for (std::thread& thread : taken)
            thread.join();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::list<std::thread> threads;
    std::vector<std::thread::id> ended;
    int running = 0;
    std::mutex guiMutex;
    bool guiOpen = true;
};

VFetchThreads& FetchThreads()
{
    static VFetchThreads threads;
    return threads;
}
} // namespace

VBackgroundFetch::VBackgroundFetch() : running(std::make_shared<int>(0)) {}

bool VBackgroundFetch::WaitForAll(std::chrono::milliseconds limit)
{
    return FetchThreads().WaitForAll(limit);
}

bool VBackgroundFetch::CloseAll(std::chrono::milliseconds limit)
{
    const bool done = WaitForAll(limit);
    FetchThreads().CloseGui();
    return done;
}

VBackgroundFetch::Post VBackgroundFetch::Poster() const
{
    return [owner = std::weak_ptr<int>(running)](std::function<void()> step)
    {
        FetchThreads().ToGui(
            [owner, step = std::move(step)]
            {
                if (!owner.expired())
                    step();
            });
    };
}

void VBackgroundFetch::Run(std::function<void()> work, Done done)
{
    FetchThreads().Start(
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
            FetchThreads().ToGui(
                [owner = std::move(owner), done = std::move(done), error]
                {
                    if (const std::shared_ptr<int> count = owner.lock())
                    {
                        --*count;
                        done(error);
                    }
                });
        });
    // Counted once the thread runs: a thread that cannot start raises here and leaves the fetcher idle.
    ++*running;
}
