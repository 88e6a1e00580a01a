#include "uilib/lists/VDescriptionReader.h"

#include <algorithm>

namespace
{
// A ride is read through views of its file, and the kernel makes and releases the views of one process one at a
// time, each release flushing the address caches of the processors the other threads run on. With a ride's views
// placed by their offsets, so that overlapping views share their pages, ten thousand small rides were listed in
// 1.7 s by three threads against 2.0-2.1 s by two and 1.5-1.7 s by four; past that they mostly wait for one
// another and for the thread that takes their results.
constexpr unsigned MaxWorkers = 3;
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
