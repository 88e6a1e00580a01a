#pragma once

// The bound of the program's end passed in a test's own process, as it passes five seconds after SIGTERM, without the
// abort of the connections that comes with it; and the process brought back to before it for the next case, also
// from a bound that a signal set running.

#include "dblib/dblib/VOpenConnections.h"

#include <mutex>

class VOpenConnectionsTestAccess
{
public:
    static void SetEnded(bool ended)
    {
        VOpenConnections& connections = VOpenConnections::Instance();
        const std::lock_guard<std::mutex> lock(connections.mutex);
        connections.ended = ended;
    }

    // Whether the bound of the program's end runs on its watchdog, or has passed.
    static bool BoundBegun()
    {
        VOpenConnections& connections = VOpenConnections::Instance();
        {
            const std::lock_guard<std::mutex> lock(connections.mutex);
            if (connections.ended)
                return true;
            if (!connections.watching)
                return false;
        }
        return !connections.watchdog.IsIdle();
    }

    // The bound of the program's end that runs is stopped before it passes, and one that has passed is undone: the
    // connections made from now on stay.
    static void UndoTheEnd()
    {
        VOpenConnections& connections = VOpenConnections::Instance();
        {
            const std::lock_guard<std::mutex> lock(connections.mutex);
            connections.stopping = true;
        }
        connections.wake.notify_all();
        connections.watchdog.Wait();
        const std::lock_guard<std::mutex> lock(connections.mutex);
        connections.stopping = false;
        connections.watching = false;
        connections.ended = false;
    }
};

// While it lives, the program's end has passed.
class VProgramEndPassed
{
public:
    VProgramEndPassed() { VOpenConnectionsTestAccess::SetEnded(true); }
    ~VProgramEndPassed() { VOpenConnectionsTestAccess::SetEnded(false); }
    VProgramEndPassed(const VProgramEndPassed&) = delete;
    VProgramEndPassed& operator=(const VProgramEndPassed&) = delete;
};
