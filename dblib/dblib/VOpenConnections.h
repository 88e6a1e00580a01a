#pragma once

// The connections of this process that are attached now, for the one step that reaches all of them from another
// thread: the end of a program whose work waits in a request that may never be answered (a row that another
// transaction holds; a connection that the server ended while its request waited for a row, which a Firebird 3
// server may then never answer). Aborting a connection makes the request that runs on it return at once as on a
// lost connection, on the server as through the embedded engine; the owner then gives the connection up
// (VIBDatabase::Disconnect tells no error for it).
//
// Once the bound of the program's end has passed (Ended), the program is over for the database: a new connection or
// service attachment is not made (RefuseAfterTheEnd, told to the work that asked for it: the summary of an import
// that reconnects is told as not stored), and one whose attach was under way as the bound passed is aborted as it is
// listed. The actions of the service manager that stream a file (a backup, a restore) look at the end between their
// queries and stop there. Only the removal of what this program's own work left half-built (VCleanupAfterTheEnd: the drop of a
// database whose creation or restore broke off) still connects, for it runs no request that waits for a row.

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

    // Lists the attached handle; once the program's end has passed, aborts it at once instead (but for a cleanup).
    void Add(isc_db_handle handle);
    void Remove(isc_db_handle handle);
    // Aborts every attached connection, whatever runs on it.
    void AbortAll();
    // The bound of the program's end: unless the process is over before it passes, AbortAll then, from a watchdog
    // thread of its own. A call while a bound runs leaves that one.
    void AbortAllAfter(std::chrono::milliseconds bound);
    // Whether the bound of the program's end has passed: its connections are aborted (noted first, so that one listed
    // meanwhile goes too; a connection stops answering once its abort has reached it).
    bool Ended();
    // Before a new connection or service attachment: once the program's end has passed, refuses it with the
    // VSimpleException "Не удалось соединиться с базой." and why (but for a cleanup on this thread).
    void RefuseAfterTheEnd();

    // While it lives, the connections that this thread makes to remove what the program's work left half-built are
    // made and kept after the end too.
    class VCleanupAfterTheEnd
    {
    public:
        VCleanupAfterTheEnd();
        ~VCleanupAfterTheEnd();
        VCleanupAfterTheEnd(const VCleanupAfterTheEnd&) = delete;
        VCleanupAfterTheEnd& operator=(const VCleanupAfterTheEnd&) = delete;
    };

private:
    // The tests of the end bring the process back to before it, for the next case.
    friend class VOpenConnectionsTestAccess;

    VOpenConnections() = default;
    // Whether the end holds for a new connection of this thread: it has passed, and no cleanup runs here.
    bool EndedForThisThread();
    void Watch(std::chrono::steady_clock::time_point deadline);

    std::mutex mutex;
    std::condition_variable wake;
    std::multiset<isc_db_handle> handles;
    bool watching = false;
    bool stopping = false;
    bool ended = false;
    // Last, so that it is joined first, once the stop is told.
    VWorkerThread watchdog;
};
