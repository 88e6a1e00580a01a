#include "baselib/threads/VSharedParts.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

struct VSharedParts::VState
{
    VState(std::size_t count, std::function<void(std::size_t)> part)
        : part(std::move(part)), count(count), failures(count)
    {
    }

    // The next part for the calling thread, counted as running; none once every part is claimed.
    std::optional<std::size_t> Claim()
    {
        const std::lock_guard lock(mutex);
        if (next >= count)
            return std::nullopt;
        ++running;
        return next++;
    }

    // Runs the part claimed and counts it as ended; its failure is kept under its index.
    void RunClaimed(std::size_t index) noexcept
    {
        std::exception_ptr failure;
        try
        {
            part(index);
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            failures[index] = std::move(failure);
            --running;
        }
        ended.notify_all();
    }

    void RunAll() noexcept
    {
        while (const std::optional<std::size_t> index = Claim())
            RunClaimed(*index);
    }

    // Leaves the parts not yet claimed unrun and waits until no claimed part runs.
    void Close() noexcept
    {
        std::unique_lock lock(mutex);
        next = count;
        ended.wait(lock, [this] { return running == 0; });
    }

    const std::function<void(std::size_t)> part;
    const std::size_t count;
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t next = 0;
    std::size_t running = 0;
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
