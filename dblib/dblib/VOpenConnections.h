#pragma once

// The connections of this process that are attached now, for the one step that reaches all of them from another
// thread: the end of a program whose work waits in a request that may never be answered (a row that another
// transaction holds; a connection that the server ended while its request waited for a row, which a Firebird 3
// server may then never answer). Aborting a connection makes the request that runs on it return at once as on a
// lost connection, on the server as through the embedded engine; the owner then gives the connection up
// (VIBDatabase::Disconnect tells no error for it).

#include "baselib/threads/VWorkerThread.h"

#include <ibase.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

class VOpenConnections
{
public:
    // The one of the process.
    static VOpenConnections& Instance();
    VOpenConnections(const VOpenConnections&) = delete;
    VOpenConnections& operator=(const VOpenConnections&) = delete;
    // Stops a watchdog still waiting; it is joined then.
    ~VOpenConnections();

    void Add(isc_db_handle handle);
    void Remove(isc_db_handle handle);
    // Aborts every attached connection, whatever runs on it.
    void AbortAll();
    // The bound of the program's end: unless the process is over before it passes, AbortAll then, from a watchdog
    // thread of its own. A call while a bound runs leaves that one.
    void AbortAllAfter(std::chrono::milliseconds bound);

private:
    VOpenConnections() = default;
    void Watch(std::chrono::steady_clock::time_point deadline);

    std::mutex mutex;
    std::condition_variable wake;
    std::multiset<isc_db_handle> handles;
    bool watching = false;
    bool stopping = false;
    // Last, so that it is joined first, once the stop is told.
    VWorkerThread watchdog;
};
