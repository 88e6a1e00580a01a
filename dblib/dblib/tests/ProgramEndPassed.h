#pragma once

// The bound of the program's end passed in a test's own process, as it passes five seconds after SIGTERM, without the
// abort of the connections that comes with it; and the process brought back to before it for the next case.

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
