#include "uilib/lists/VDescriptionReader.h"

#include <algorithm>

namespace
{
// Reading is bound by the disk as much as by the processor: more threads than this gain nothing.
constexpr unsigned MaxWorkers = 8;
constexpr std::chrono::milliseconds WaitingStep(20);
} // namespace

VDescriptionReader::VDescriptionReader(std::vector<std::function<bool()>> reads)
    : reads(std::move(reads)), states(this->reads.size(), VState::Pending)
{
    const unsigned count = std::min<std::size_t>(
        {static_cast<std::size_t>(std::max(1U, std::thread::hardware_concurrency())), MaxWorkers, this->reads.size()});
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back(&VDescriptionReader::Work, this);
}

VDescriptionReader::~VDescriptionReader()
{
    stopping = true;
    for (std::thread& worker : workers)
        worker.join();
}

void VDescriptionReader::Work()
{
    for (std::size_t k = next++; k < reads.size() && !stopping; k = next++)
    {
        bool read = false;
        try
        {
            read = reads[k]();
        }
        catch (...)
        {
            // A read that throws is a failed read.
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            states[k] = read ? VState::Read : VState::Failed;
        }
        done.notify_all();
    }
}

bool VDescriptionReader::Result(std::size_t k, const std::function<void()>& waiting)
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!done.wait_for(lock, WaitingStep, [this, k] { return states[k] != VState::Pending; }))
    {
        lock.unlock();
        waiting();
        lock.lock();
    }
    return states[k] == VState::Read;
}
