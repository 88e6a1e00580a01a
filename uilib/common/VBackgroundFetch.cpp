#include "uilib/common/VBackgroundFetch.h"

#include <thread>

#include <wx/app.h>

VBackgroundFetch::VBackgroundFetch() : running(std::make_shared<int>(0)) {}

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
    std::thread worker(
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
        });
    // Counted once the thread runs: a thread that cannot start raises here and leaves the fetcher idle.
    ++*running;
    worker.detach();
}
