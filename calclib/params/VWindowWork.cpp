#include "calclib/params/VWindowWork.h"

#include <atomic>
#include <mutex>
#include <set>

namespace
{
struct VThreadCount;

// The counters of the running threads and the work of those that ended.
struct VCounters
{
    std::mutex guard;
    std::set<const VThreadCount*> running;
    std::uint64_t ended = 0;
};

VCounters& Counters()
{
    // Never destroyed: threads may end after the statics of the program.
    static auto* counters = new VCounters;
    return *counters;
}

// Written by its thread only, read by Total on any thread.
struct VThreadCount
{
    std::atomic<std::uint64_t> visited{0};

    VThreadCount()
    {
        const std::scoped_lock lock(Counters().guard);
        Counters().running.insert(this);
    }

    ~VThreadCount()
    {
        const std::scoped_lock lock(Counters().guard);
        Counters().running.erase(this);
        Counters().ended += visited.load(std::memory_order_relaxed);
    }
};

// The counter of the thread, made on its first work; its holder retires it when the thread ends. The library is
// linked, never loaded at run time, so its thread storage is reached directly.
[[gnu::tls_model("initial-exec")]] thread_local std::atomic<std::uint64_t>* mine = nullptr;

std::atomic<std::uint64_t>* Register()
{
    thread_local VThreadCount holder;
    mine = &holder.visited;
    return mine;
}
} // namespace

std::uint64_t VWindowWork::Total()
{
    const std::scoped_lock lock(Counters().guard);
    std::uint64_t total = Counters().ended;
    for (const VThreadCount* count : Counters().running)
        total += count->visited.load(std::memory_order_relaxed);
    return total;
}

void VWindowWork::Add(std::uint64_t visited)
{
    std::atomic<std::uint64_t>* count = mine != nullptr ? mine : Register();
    count->store(count->load(std::memory_order_relaxed) + visited, std::memory_order_relaxed);
}
