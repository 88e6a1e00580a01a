#pragma once

// Reads ride-file descriptions from their files on worker threads, in list order, while the GUI thread waits for
// them one after the other and keeps its progress window alive. Each read opens its own data set and touches only
// its own description, so the lists themselves stay with the GUI thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class VDescriptionReader
{
public:
    // The reads, each giving whether its description could be read; they start at once.
    explicit VDescriptionReader(std::vector<std::function<bool()>> reads);
    // Reads not yet begun are dropped; those under way are waited for.
    ~VDescriptionReader();
    VDescriptionReader(const VDescriptionReader&) = delete;
    VDescriptionReader& operator=(const VDescriptionReader&) = delete;

    // The result of read k once it is done; meanwhile waiting is called every few milliseconds.
    bool Result(std::size_t k, const std::function<void()>& waiting);

private:
    void Work();

    enum class VState : unsigned char
    {
        Pending,
        Read,
        Failed,
    };

    std::vector<std::function<bool()>> reads;
    std::vector<VState> states;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::thread> workers;
};
