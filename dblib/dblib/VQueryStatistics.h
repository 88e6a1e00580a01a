#pragma once

// Timing of the SQL texts that the direct-execution operations run: each text goes to the SQL trace with its
// duration, and the process keeps the ten slowest since the last report with the total time since start.

#include <ibase.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

// Threads that each work on a connection of their own share the one object: every operation takes its lock.
class VQueryStatistics
{
public:
    // The one object of the process, shared by all connections.
    static VQueryStatistics& Instance();

    void Add(double seconds, const std::wstring& text);
    // Writes the slowest statements (fastest of them first) and the total, then empties the list.
    void Report();

    size_t GetCount() const;
    double GetTotal() const;

private:
    VQueryStatistics() = default;

    static constexpr size_t kKept = 10;
    mutable std::mutex mutex;
    // Min-heap by time: the fastest of the kept statements is at the front.
    std::deque<std::pair<double, std::wstring>> heap;
    double total = 0;
};

// Times one operation from construction to destruction, also when it ends by an exception.
class VQueryTimer
{
public:
    // statement: narrow text in the local code page.
    VQueryTimer(const std::string& statement, isc_tr_handle transaction);
    VQueryTimer(const VQueryTimer&) = delete;
    VQueryTimer& operator=(const VQueryTimer&) = delete;
    ~VQueryTimer();

private:
    std::wstring text;
    std::uint32_t start;
};

// The report of the process-wide statistics.
void ReportQueryStatistics();
