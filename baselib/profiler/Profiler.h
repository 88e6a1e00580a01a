#pragma once

// A scope timer for long operations and the process's table of profiled scopes. The texts go to a sink
// that the caller supplies (the program log at a level of its choice); the profiler itself logs nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

using VTextSink = std::function<void(const std::string&)>;
// The clock of the scopes; the steady clock, so that a change of the system time does not count.
using VProfileClock = std::chrono::steady_clock::time_point (*)();

// Announces "Profile scope: tag" when made and "Complete in 1.5 sec." when it ends; its hit and time are
// added to the profiler's table under the tag. An empty sink fails with std::bad_function_call at once.
class ProfileScope
{
public:
    ProfileScope(std::string tag, VTextSink sink, VProfileClock clock = &std::chrono::steady_clock::now);
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;
    ~ProfileScope();

private:
    std::string tag;
    VTextSink sink;
    VProfileClock clock;
    std::chrono::steady_clock::time_point start;
};

// Accumulated time and hits of each tag. The scopes of any thread feed it, so it takes a lock.
class Profiler
{
public:
    struct VEntry
    {
        std::uint64_t nanoseconds = 0;
        std::uint64_t hits = 0;
    };

    // The table that the scopes feed.
    static Profiler& Instance();
    Profiler();
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    void Add(const std::string& tag, std::chrono::nanoseconds elapsed);
    // "Profiler report:", then "Tag: %1%" and "Hits: %1% Time: %2% sec." per entry; nothing for an empty table. The
    // table is emptied, so that each report covers what was added since the one before.
    void Report(VTextSink sink);
    // Empties the table without a report.
    void Reset();

private:
    std::mutex lock;
    std::unordered_map<std::string, VEntry> table;
};

// The report of the process's table after a long run: sent to the sink only under the developer setting
// ENABLE_PROFILER, which is off for users; the table is emptied either way, so that nothing piles up from run to run.
void ReportProfile(const VTextSink& sink);
