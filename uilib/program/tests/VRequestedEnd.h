#pragma once

// The program's end asked for in a test's own process, as the system asks for it: SIGTERM, taken by the program's
// end (VProgramTermination::Take, called by the test). While the object lives the request is the process's; as it
// goes, the process is brought back to before it, for the next test that the same process runs: no request noted,
// the close and the main window's state as they were, and neither the bound that aborts every connection some
// seconds after the signal nor the end of it.

#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/tests/ProgramEndPassed.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/program/VProgramTermination.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <utility>

#include <signal.h>
#include <unistd.h>

class VProgramTerminationTestAccess
{
public:
    // What a request changes of the process's end.
    struct VState
    {
        std::function<void()> close;
        bool built = false;
        bool closed = false;
    };

    static VState Taken()
    {
        const VProgramTermination& termination = VProgramTermination::Instance();
        return {termination.close, termination.built, termination.closed};
    }

    // The request forgotten and the state given back; a step queued meanwhile finds no request and does nothing.
    static void Restore(VState state)
    {
        VProgramTermination& termination = VProgramTermination::Instance();
        termination.requested = false;
        termination.close = std::move(state.close);
        termination.built = state.built;
        termination.closed = state.closed;
        termination.ending = nullptr;
        termination.answered = nullptr;
    }
};

class VRequestedEnd
{
public:
    VRequestedEnd() : before(VProgramTerminationTestAccess::Taken()) {}
    ~VRequestedEnd()
    {
        // The toolkit hands a signal to the program from its event loop: one that no loop has run since is handed
        // over now, not to a later test.
        if (signalled)
        {
            EXPECT_TRUE(PumpEventsUntil([] { return VProgramTermination::Instance().IsRequested(); }))
                << "the signal never reached the program's end";
        }
        VOpenConnectionsTestAccess::UndoTheEnd();
        VProgramTerminationTestAccess::Restore(std::move(before));
    }
    VRequestedEnd(const VRequestedEnd&) = delete;
    VRequestedEnd& operator=(const VRequestedEnd&) = delete;

    // SIGTERM sent to this process; it returns once the signal's bound of the end runs, so that the end undoes it.
    void Signal()
    {
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
        signalled = true;
        EXPECT_TRUE(
            WaitFor(&VOpenConnectionsTestAccess::BoundBegun, std::chrono::seconds(10), std::chrono::milliseconds(1)))
            << "the signal's bound of the program's end did not begin";
    }

private:
    VProgramTerminationTestAccess::VState before;
    bool signalled = false;
};
