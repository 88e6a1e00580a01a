// The thread of a test: a job that raises fails the test with its message on the test's thread and the program goes
// on; the job is joined however the thread's scope is left, and what it wrote is seen once it is joined; a job that
// takes the stop token is asked to stop first.

#include "baselib/threads/tests/VTestThread.h"

#include "baselib/strlib/VException.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <stop_token>
#include <thread>

TEST(TestThread, AJobThatRaisesFailsTheTestWithItsMessageAndTheProgramGoesOn)
{
    struct Case
    {
        std::function<void()> job;
        const char* message;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("the disk is full"); }, "the import failed: the disk is full"},
        {[] { throw VSimpleException(L"Нет соединения", L"сервер"); }, "the import failed: Нет соединения"},
        {[] { throw 7; }, "the import failed with an exception of no known kind"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        bool joined = true;
        EXPECT_NONFATAL_FAILURE(joined = VTestThread(c.job, "the import").Join(), c.message);
        EXPECT_FALSE(joined);
    }
}

TEST(TestThread, TheJobIsJoinedWhenItsThreadGoesAndItsWritesAreSeen)
{
    std::atomic<bool> go = false;
    int written = 0;
    {
        VTestThread slow(
            [&]
            {
                while (!go)
                    std::this_thread::yield();
                written = 1;
            });
        EXPECT_TRUE(slow.Joinable());
        go = true;
    }
    EXPECT_EQ(written, 1) << "the scope's end waited for the job";

    // A thread given another job reports the failure of the one before.
    VTestThread reused([] { throw std::runtime_error("the first job"); }, "the first");
    EXPECT_NONFATAL_FAILURE(reused = VTestThread([&] { written = 2; }), "the first failed: the first job");
    EXPECT_TRUE(reused.Join());
    EXPECT_EQ(written, 2);
    EXPECT_FALSE(reused.Joinable());
    EXPECT_TRUE(reused.Join()) << "nothing left to wait for";
}

TEST(TestThread, AJobThatTakesTheStopTokenIsAskedToStopWhenItsThreadGoesOrWhenAsked)
{
    const auto untilAsked = [](std::atomic<int>& ended)
    {
        return [&ended](std::stop_token stop)
        {
            while (!stop.stop_requested())
                std::this_thread::yield();
            ++ended;
        };
    };
    std::atomic<int> ended = 0;
    {
        // A test left early: the scope's end asks the job to stop instead of waiting for it without end.
        const VTestThread left(untilAsked(ended));
    }
    EXPECT_EQ(ended, 1);
    VTestThread asked(untilAsked(ended), "the import");
    asked.RequestStop();
    EXPECT_TRUE(asked.Join());
    EXPECT_EQ(ended, 2);
    // A thread given another job asks the one before to stop.
    VTestThread reused(untilAsked(ended));
    reused = VTestThread(untilAsked(ended));
    EXPECT_EQ(ended, 3);
    reused.RequestStop();
    EXPECT_TRUE(reused.Join());
    EXPECT_EQ(ended, 4);
}
