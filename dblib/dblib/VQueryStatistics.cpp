#include "dblib/dblib/VQueryStatistics.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBTrace.h"

#include <boost/format.hpp>

#include <algorithm>
#include <chrono>

namespace
{
// Elapsed wall-clock time of the process in milliseconds; differences stay right across the 32-bit wrap.
std::uint32_t ClockMilliseconds()
{
    static const auto origin = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - origin;
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// How many VQueryTraceAtSqlLevel that are on live on this thread.
thread_local int untracedDepth = 0;

bool SlowerFirst(const std::pair<double, std::wstring>& a, const std::pair<double, std::wstring>& b)
{
    return a.first > b.first;
}
} // namespace

VQueryStatistics& VQueryStatistics::Instance()
{
    // Never destroyed: a connection held by a static object ends, and reports, while the process's statics go.
    static VQueryStatistics* const statistics = new VQueryStatistics();
    return *statistics;
}

size_t VQueryStatistics::GetCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return heap.size();
}

double VQueryStatistics::GetTotal() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return total;
}

void VQueryStatistics::Add(double seconds, const std::wstring& text)
{
    Add(seconds, [&text] { return text; });
}

void VQueryStatistics::Add(double seconds, const std::function<std::wstring()>& text)
{
    std::lock_guard<std::mutex> lock(mutex);
    total += seconds;
    // A statement faster than the fastest of a full list would leave it at once.
    if (heap.size() >= kKept && !SlowerFirst({seconds, {}}, heap.front()))
        return;
    heap.emplace_back(seconds, text());
    std::push_heap(heap.begin(), heap.end(), SlowerFirst);
    while (heap.size() > kKept)
    {
        std::pop_heap(heap.begin(), heap.end(), SlowerFirst);
        heap.pop_back();
    }
}

void VQueryStatistics::Report()
{
    // The list is taken out under the lock and written after it, so that the log never waits inside it.
    std::deque<std::pair<double, std::wstring>> reported;
    double reportedTotal = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        reported.swap(heap);
        reportedTotal = total;
    }
    DbLog(VDbLogLevel::Debug, L"Статистика времени выполнения запросов:");
    DbLog(VDbLogLevel::Debug,
          boost::str(boost::wformat(L"%1% запросов с наибольшим временем выполнения:") % reported.size()));
    while (!reported.empty())
    {
        std::pop_heap(reported.begin(), reported.end(), SlowerFirst);
        DbLog(VDbLogLevel::Debug,
              boost::str(boost::wformat(L"[%0.3f sec.] %s") % reported.back().first % reported.back().second));
        reported.pop_back();
    }
    DbLog(VDbLogLevel::Debug,
          boost::str(boost::wformat(L"Суммарное время выполнения запросов: %0.3f sec.") % reportedTotal));
}

VQueryTraceAtSqlLevel::VQueryTraceAtSqlLevel(bool on) : on(on)
{
    if (on)
        ++untracedDepth;
}

VQueryTraceAtSqlLevel::~VQueryTraceAtSqlLevel()
{
    if (on)
        --untracedDepth;
}

bool VQueryTraceAtSqlLevel::Traced()
{
    return untracedDepth == 0 || VProgramLog::Instance().GetLevel() >= LogLevelSql;
}

VQueryTimer::VQueryTimer(const std::string& statement, isc_tr_handle transaction)
    : statement(statement), start(ClockMilliseconds()), traced(VQueryTraceAtSqlLevel::Traced())
{
    if (traced)
        DbLog(VDbLogLevel::Sql,
              boost::str(boost::wformat(L"%s [0x%x]") % MaskSqlSecrets(StringToWString(statement)) % transaction));
}

VQueryTimer::~VQueryTimer()
{
    try
    {
        const double seconds = static_cast<std::uint32_t>(ClockMilliseconds() - start) / 1000.0;
        VQueryStatistics::Instance().Add(seconds, [this] { return MaskSqlSecrets(StringToWString(statement)); });
        if (traced)
            DbLog(VDbLogLevel::Sql, boost::str(boost::wformat(L"[%0.3f sec.]") % seconds));
    }
    catch (...)
    {
        // Timing is bookkeeping: it never turns a finished statement into a failure.
    }
}

void ReportQueryStatistics()
{
    VQueryStatistics::Instance().Report();
}
