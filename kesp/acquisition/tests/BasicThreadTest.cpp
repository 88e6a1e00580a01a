/*
 * Exercises a worker thread with start and stop control, the event flags it signals through, and
 * two mutex-style holders that pass values between threads. The thread tests run one protocol: the
 * body raises started or failed, start turns that into its result, and stop asks the body to end,
 * joins it and clears the flags. The flag tests fix which index a check or a wait returns. The
 * holder tests have threads write while a reader collects only the latest value.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/threads/tests/VTestThread.h"
#include "kesp/acquisition/BasicThread.h"
#include "kesp/acquisition/LockedValue.h"

namespace
{

class TestThread : public threads::basic_thread
{
public:
    // Ends a worker still running when a failed ASSERT leaves the test early; with no thread to
    // stop the call just returns false.
    ~TestThread() { stop(); }
};

// The state stop must leave behind, whether it returned true or false.
void ExpectIdle(const TestThread& thread)
{
    EXPECT_FALSE(thread.is_running());
    EXPECT_FALSE(thread.started.is_set());
    EXPECT_FALSE(thread.failed.is_set());
    EXPECT_FALSE(thread.stop_requested.is_set());
}

// Runs until asked to stop, as a worker does.
void Serve(TestThread& thread, std::atomic<int>& loops)
{
    // Raised before the loop, because start returns true on this flag while the body is still
    // running.
    thread.started.set();
    while (!thread.stop_requested.is_set())
    {
        ++loops;
        threads::sleep_ms(1);
    }
}

} // namespace

TEST(BasicThread, StartsStopsAndStartsAgain)
{
    TestThread thread;
    // The second round shows that stop cleared stop_requested: left set, it would end Serve before
    // its first pass, and the wait for loops below would never finish.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::atomic<int> loops{0};
        ASSERT_TRUE(thread.start([&] { Serve(thread, loops); }));
        EXPECT_TRUE(thread.is_running());
        EXPECT_TRUE(thread.started.is_set());
        while (loops.load() == 0)
            threads::sleep_ms(1);
        EXPECT_TRUE(thread.stop());
        ExpectIdle(thread);
    }
}

// A false result from start doesn't release the thread: it still counts as running until stop
// joins it, so a caller must stop it before the next start.
TEST(BasicThread, FailedSetupReturnsFalseAndStopResetsEveryFlag)
{
    TestThread thread;
    EXPECT_FALSE(thread.start([&] { thread.failed.set(); }));
    EXPECT_TRUE(thread.is_running());
    EXPECT_TRUE(thread.stop());
    ExpectIdle(thread);
}

TEST(BasicThread, StartedWinsOverFailedRaisedBeforeThePoll)
{
    TestThread thread;
    EXPECT_TRUE(thread.start([&] {
        thread.failed.set();
        thread.started.set();
    }));
    EXPECT_TRUE(thread.stop());
    ExpectIdle(thread);
}

// With no thread to join the result is false, yet a flag raised by hand is still cleared.
TEST(BasicThread, StopOfAnObjectNeverStartedReturnsFalse)
{
    TestThread thread;
    thread.failed.set();
    EXPECT_FALSE(thread.stop());
    ExpectIdle(thread);
}

TEST(BasicThread, AnEscapingErrorIsLoggedAndRaisesFailed)
{
    VLogCapture log;
    TestThread thread;
    EXPECT_FALSE(thread.start([] { throw std::runtime_error("no sensor"); }));
    EXPECT_TRUE(thread.stop());
    EXPECT_TRUE(log.Has(LogLevelError, L"Ошибка потока: no sensor"));
}

TEST(BasicThread, StartWhileRunningAndStopFromItselfAreRefused)
{
    TestThread thread;
    std::atomic<int> loops{0};
    ASSERT_TRUE(thread.start([&] { Serve(thread, loops); }));
    // The refused start leaves the first worker untouched, so the stop after it still finds a
    // thread and returns true.
    EXPECT_THROW(thread.start([] {}), std::system_error);
    EXPECT_TRUE(thread.stop());

    std::atomic<bool> deadlockRefused{false};
    ASSERT_TRUE(thread.start([&] {
        try
        {
            thread.stop();
        }
        catch (const std::system_error& e)
        {
            deadlockRefused = e.code() == std::errc::resource_deadlock_would_occur;
        }
        // Raised last, so that start returns true only after the attempt to stop has been made and
        // its error stored.
        thread.started.set();
    }));
    EXPECT_TRUE(thread.stop());
    EXPECT_TRUE(deadlockRefused.load());
}

TEST(ThreadFlags, CheckAndWaitTakeTheFirstSetFlag)
{
    struct Case
    {
        bool a, b, c;
        int check; // check_flags(a, b)
        int wait3; // wait_flags(a, b, c); -1 where it would block
    };
    // The result is the index of the first set flag in argument order: with b and f set, both
    // calls give 1. The same flags serve up to three calls, so neither a check nor a wait may
    // reset them.
    const std::vector<Case> cases = {
        {false, false, false, -1, -1}, {true, false, false, 0, 0}, {false, true, false, 1, 1},
        {true, true, false, 0, 0},     {true, true, true, 0, 0},   {false, false, true, -1, 2},
        {false, true, true, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + std::to_string(c.b) + std::to_string(c.c));
        threads::flag a, b, f;
        if (c.a)
            a.set();
        if (c.b)
            b.set();
        if (c.c)
            f.set();
        EXPECT_EQ(threads::check_flags(a, b), c.check);
        if (c.check >= 0)
        {
            EXPECT_EQ(threads::wait_flags(a, b), c.check);
        }
        if (c.wait3 >= 0)
        {
            EXPECT_EQ(threads::wait_flags(a, b, f), c.wait3);
        }
    }
}

TEST(ThreadFlags, WaitReturnsOnceAnotherThreadRaisesAFlag)
{
    threads::flag a, b;
    VTestThread raiser([&] {
        threads::sleep_ms(20);
        b.set();
    });
    EXPECT_EQ(threads::wait_flags(a, b), 1);
    raiser.Join();
}

TEST(PublishedValue, TheReaderTakesOnlyTheLastOfTwoWrites)
{
    PublishedValue<std::wstring> text;
    EXPECT_FALSE(text.TakeChanged());
    text.Set(L"первый");
    text.Set(L"второй");
    EXPECT_TRUE(text.changed.is_set());
    EXPECT_EQ(text.TakeChanged(), L"второй");
    EXPECT_FALSE(text.changed.is_set());
    EXPECT_FALSE(text.TakeChanged());
    // The value stays in the holder after it was taken, so this appends to the second text and
    // marks it changed again.
    text.Publish([](std::wstring& value) { value += L"!"; });
    EXPECT_EQ(text.TakeChanged(), L"второй!");
}

TEST(LockedValue, WritersOfTwoThreadsLoseNoUpdate)
{
    LockedValue<std::vector<int>> values;
    PublishedValue<long> counter(0);
    constexpr int Count = 20000;
    auto write = [&](int tag) {
        for (int i = 0; i < Count; ++i)
        {
            values.Modify([&](std::vector<int>& v) { v.push_back(tag); });
            counter.Publish([](long& n) { ++n; });
        }
    };
    VTestThread first(write, 1);
    VTestThread second(write, 2);
    long seen = 0;
    // The reader may skip counts but must get the last one: if the flag of the final write were
    // lost, seen would stay below 40000 and the loop would not end.
    while (seen < 2 * Count)
        if (const auto taken = counter.TakeChanged())
            seen = *taken;
    first.Join();
    second.Join();
    EXPECT_EQ(values.Get().size(), std::size_t{2 * Count});
    EXPECT_EQ(counter.Get(), 2 * Count);
}
