#include "dblib/dblib/VOpenConnections.h"

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTrace.h"

#include <string>
#include <vector>

namespace
{
// The cleanups that run on this thread now.
thread_local int cleanups = 0;

void Abort(isc_db_handle handle)
{
    VIBStatusVector status{};
    fb_cancel_operation(status, &handle, fb_cancel_abort);
    DbLog(VDbLogLevel::Debug, L"Соединение прервано при завершении программы: " + std::to_wstring(handle));
}
} // namespace

VOpenConnections& VOpenConnections::Instance()
{
    static VOpenConnections connections;
    return connections;
}

VOpenConnections::~VOpenConnections()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
}

void VOpenConnections::Add(isc_db_handle handle)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        handles.insert(handle);
    }
    // Attached while the end passed: it goes as those listed before it went.
    if (EndedForThisThread())
        Abort(handle);
}

void VOpenConnections::Remove(isc_db_handle handle)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = handles.find(handle); found != handles.end())
        handles.erase(found);
}

void VOpenConnections::AbortAll()
{
    std::vector<isc_db_handle> attached;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        attached.assign(handles.begin(), handles.end());
    }
    // The client looks a handle up in its own table: one that its owner detached meanwhile is refused, harmlessly.
    for (isc_db_handle handle : attached)
        Abort(handle);
}

bool VOpenConnections::Ended()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return ended;
}

bool VOpenConnections::EndedForThisThread()
{
    return cleanups == 0 && Ended();
}

void VOpenConnections::RefuseAfterTheEnd()
{
    if (EndedForThisThread())
        throw VSIMPLE_EXCEPTION(L"Не удалось соединиться с базой.",
                                L"Программа завершается: новое соединение с базой не устанавливается.");
}

VOpenConnections::VCleanupAfterTheEnd::VCleanupAfterTheEnd()
{
    ++cleanups;
}

VOpenConnections::VCleanupAfterTheEnd::~VCleanupAfterTheEnd()
{
    --cleanups;
}

void VOpenConnections::AbortAllAfter(std::chrono::milliseconds bound)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // A second signal, or one after the end, changes nothing of it.
        if (watching || stopping || ended)
            return;
        watching = true;
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    watchdog.Start([this, deadline] { Watch(deadline); });
}

void VOpenConnections::Watch(std::chrono::steady_clock::time_point deadline)
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        const bool stopped = wake.wait_until(lock, deadline, [this] { return stopping; });
        watching = false;
        if (stopped)
            return;
        // Before the abort: a connection listed from now on is aborted as it is listed, so that none slips between.
        ended = true;
    }
    AbortAll();
}
