#include "baselib/threads/VSharedParts.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

// The parts are claimed and counted without a lock, so that a helper that loses its processor while it claims or
// ends a part holds no other thread up; the owner sleeps only while a part that a helper claimed still runs.
struct VSharedParts::VState
{
    VState(std::size_t count, std::function<void(std::size_t)> part)
        : part(std::move(part)), count(count), failures(count)
    {
    }

    // Claims and runs parts until none is left. A thread counts itself running before it claims, so that one that
    // sees every part claimed and none running knows every part has ended.
    void RunAll() noexcept
    {
        for (;;)
        {
            ++running;
            const std::size_t index = next++;
            if (index >= count)
            {
                Leave();
                return;
            }
            try
            {
                part(index);
            }
            catch (...)
            {
                failures[index] = std::current_exception();
            }
            Leave();
        }
    }

    void Leave() noexcept
    {
        if (--running == 0)
            running.notify_all();
    }

    // Leaves the parts not yet claimed unrun and waits until no claimed part runs.
    void Close() noexcept
    {
        next = count;
        for (std::size_t now = running; now != 0; now = running)
            running.wait(now);
    }

    const std::function<void(std::size_t)> part;
    const std::size_t count;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> running{0};
    // Each written only by the thread that claimed its part, and read once no part runs.
    std::vector<std::exception_ptr> failures;
};

VSharedParts::VSharedParts(std::size_t count, std::function<void(std::size_t)> part)
    : state(std::make_shared<VState>(count, std::move(part)))
{
}

VSharedParts::~VSharedParts()
{
    state->Close();
}

std::function<void()> VSharedParts::HelperJob() const
{
    return [shared = state] { shared->RunAll(); };
}

void VSharedParts::Run(std::span<VWorkerThread> helpers)
{
    for (VWorkerThread& helper : helpers)
        try
        {
            helper.TryStart(HelperJob());
        }
        catch (const std::system_error&)
        {
            // Its share is claimed by the others.
        }
    Finish();
}

void VSharedParts::Finish()
{
    state->RunAll();
    state->Close();
    for (std::exception_ptr& failure : state->failures)
        if (failure)
            std::rethrow_exception(std::exchange(failure, nullptr));
}
