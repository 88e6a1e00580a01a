#pragma once

// Timing of the SQL texts that the direct-execution operations run: each text goes to the SQL trace with its
// duration, and the process keeps the ten slowest since the last report with the total time since start. A text
// that the trace has shown already and that comes again once per run of rows (a statement batch's block) is timed
// and counted the same, but written only when the log's level asks for the SQL trace.

#include <ibase.h>

#include <cstdint>
#include <deque>
#include <functional>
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
    // The same, with the text made (text()) only when the statement is among the slowest kept: most are not, and a
    // statement batch's texts are long.
    void Add(double seconds, const std::function<std::wstring()>& text);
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

// While one that is on lives, the statements that its thread times go to the trace only when the log's level asks
// for the SQL trace; the statistics count them all the same.
class VQueryTraceAtSqlLevel
{
public:
    explicit VQueryTraceAtSqlLevel(bool on);
    VQueryTraceAtSqlLevel(const VQueryTraceAtSqlLevel&) = delete;
    VQueryTraceAtSqlLevel& operator=(const VQueryTraceAtSqlLevel&) = delete;
    ~VQueryTraceAtSqlLevel();

    // Whether the statements of this thread are traced now.
    static bool Traced();

private:
    bool on;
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
    // The statement as given; its text for the trace and the statistics (secrets masked, wide) is made only when
    // the trace shows it or the statistics keep it.
    std::string statement;
    std::uint32_t start;
    bool traced;
};

// The report of the process-wide statistics.
void ReportQueryStatistics();
