// The handler that takes SIGTERM and SIGINT in front of the toolkit's: the code that the signal interrupts finds
// errno as it left it, whatever the handler it hands the signal on to changed.

#include "uilib/program/VSignalRequestBound.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace
{
// A handler that changes errno, as the toolkit's may when its wake-up write finds the pipe full.
void ChangeErrno(int)
{
    errno = EAGAIN;
}
} // namespace

TEST(SignalRequestBound, TheInterruptedCodeFindsErrnoAsItLeftIt)
{
    struct sigaction changing
    {
    };
    changing.sa_handler = &ChangeErrno;
    sigemptyset(&changing.sa_mask);
    struct sigaction before
    {
    };
    ASSERT_EQ(::sigaction(SIGINT, &changing, &before), 0);
    // A bound far beyond the test process: nothing of it fires here.
    ArmSignalRequestBound(std::chrono::hours(1));
    errno = EINTR;
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_EQ(errno, EINTR);
    ::sigaction(SIGINT, &before, nullptr);
}
