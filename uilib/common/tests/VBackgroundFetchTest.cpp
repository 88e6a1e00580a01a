// Work on a thread of its own with its end handed back to the GUI thread.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <wx/app.h>

#include "uilib/common/VBackgroundFetch.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
// Starts the toolkit before each test, since the ends and posted steps reach the GUI thread
// through the application's events.
class BackgroundFetch : public testing::Test
{
protected:
    BackgroundFetch() { EnsureWxStarted(); }
};

TEST_F(BackgroundFetch, TheGuiThreadRunsOnWhileTheWorkWaitsAndTheEndComesBackOnIt)
{
    VBackgroundFetch fetch;
    std::promise<void> answered;
    std::thread::id workThread;
    std::thread::id doneThread;
    bool ended = false;
    // A shared future keeps the lambda copyable, which a plain future, being move-only, would not.
    fetch.Run(
        [&, answer = answered.get_future().share()]
        {
            workThread = std::this_thread::get_id();
            // The answer is given by an event of the GUI thread: a GUI thread held up by the work never gives it.
            if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
                throw std::runtime_error("the GUI thread did not run");
        },
        [&](std::exception_ptr error)
        {
            doneThread = std::this_thread::get_id();
            ended = error == nullptr;
        });
    // Cannot be too late: the work waits for an answer that only an event of this thread gives,
    // and no event has been pumped yet.
    EXPECT_TRUE(fetch.IsBusy());
    wxTheApp->CallAfter([&] { answered.set_value(); });
    ASSERT_TRUE(PumpEventsUntil([&] { return !fetch.IsBusy(); }));
    // False also when the wait of ten seconds ran out, since the work then throws and its end
    // receives an error.
    EXPECT_TRUE(ended);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(doneThread, std::this_thread::get_id());
}

TEST_F(BackgroundFetch, PostedStepsRunOnTheGuiThreadInOrderBeforeTheEnd)
{
    // Needs no lock: the work only posts the steps, and the steps themselves run on the GUI
    // thread.
    std::vector<int> order;
    {
        VBackgroundFetch fetch;
        fetch.Run(
            [&order, post = fetch.Poster()]
            {
                for (int i = 1; i <= 3; ++i)
                    post([&order, i] { order.push_back(i); });
            },
            [&](std::exception_ptr) { order.push_back(0); });
        ASSERT_TRUE(PumpEventsUntil([&] { return !fetch.IsBusy(); }));
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0}));
        // The step is queued while the fetcher lives, but the block ends before any event is
        // pumped, so 4 must never join the 1, 2, 3, 0 already there.
        const VBackgroundFetch::Post late = fetch.Poster();
        late([&order] { order.push_back(4); });
    }
    // The condition is never true, so events are pumped for the whole 200 ms and a step wrongly
    // kept would have time to run.
    PumpEventsUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(order.size(), 4u) << "a step posted for a fetcher that has gone is dropped";
}

TEST_F(BackgroundFetch, WhatTheWorkRaisedIsHandedBack)
{
    VBackgroundFetch fetch;
    std::string text;
    fetch.Run([] { throw std::runtime_error("connect: Connection refused"); },
              [&](std::exception_ptr error)
              {
                  try
                  {
                      // Rethrowing on the GUI thread gives back the exception with its own type
                      // and text, though it was raised on another thread.
                      std::rethrow_exception(error);
                  }
                  catch (const std::runtime_error& raised)
                  {
                      text = raised.what();
                  }
              });
    ASSERT_TRUE(PumpEventsUntil([&] { return !fetch.IsBusy(); }));
    EXPECT_EQ(text, "connect: Connection refused");
}

TEST_F(BackgroundFetch, AnEndThatComesAfterTheOwnerWentIsDroppedAndTheWorkKeepsWhatItHolds)
{
    std::promise<void> release;
    std::atomic<bool> finished{false};
    bool doneRan = false;
    auto held = std::make_shared<int>(7);
    // The work becomes the only holder of the value once it is moved in below, so the expiry of
    // this pointer tells that the work is over and its captures are gone.
    std::weak_ptr<int> watch = held;
    {
        // The block ends while the work still waits for the release given after it, so the
        // fetcher's destructor must not wait for the work: the test would hang there.
        VBackgroundFetch fetch;
        fetch.Run(
            [held = std::move(held), wait = release.get_future().share(), &finished]
            {
                wait.wait();
                finished = *held == 7;
            },
            [&](std::exception_ptr) { doneRan = true; });
    }
    release.set_value();
    ASSERT_TRUE(PumpEventsUntil([&] { return watch.expired(); }));
    PumpEventsUntil([] { return false; }, std::chrono::milliseconds(200)); // the end, handed back meanwhile
    EXPECT_TRUE(finished);
    EXPECT_FALSE(doneRan);
}
// The program's end closes every fetcher of the process, so the test runs in a process of its own.
TEST_F(BackgroundFetch, AWorkThatEndsAfterTheProgramsEndHandsNothingToTheGoingApplication)
{
    // This style starts the test program anew for the child instead of only forking a process that
    // may already run threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Reports through its exit code: 0 when nothing was handed over, 1 when a step or the end ran,
    // 2 to 4 when the set-up itself went wrong. _Exit leaves without running destructors.
    const auto child = []
    {
        std::promise<void> release;
        bool handed = false;
        VBackgroundFetch fetch;
        fetch.Run(
            [wait = release.get_future().share(), post = fetch.Poster(), &handed]
            {
                wait.wait();
                post([&handed] { handed = true; });
            },
            [&handed](std::exception_ptr) { handed = true; });
        // The work is held until the release below, so closing has to give up after its
        // millisecond and return false. The work then posts and ends with the fetchers already
        // closed.
        if (VBackgroundFetch::CloseAll(std::chrono::milliseconds(1)))
            std::_Exit(2); // the work had not even started to wait
        release.set_value();
        if (!VBackgroundFetch::WaitForAll(std::chrono::seconds(60)))
            std::_Exit(3);
        // The steps of the application run in the order queued: the work's end would come before this one.
        bool last = false;
        wxTheApp->CallAfter([&last] { last = true; });
        if (!PumpEventsUntil([&last] { return last; }))
            std::_Exit(4);
        std::_Exit(handed ? 1 : 0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// The threads of this process, as the kernel lists them.
std::size_t ThreadCount()
{
    // Linux keeps one directory per thread here, so a process with its main thread and two others
    // gives 3.
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

TEST_F(BackgroundFetch, AWaitForAllEndsOnceTheThreadOfEveryWorkIsJoined)
{
    // Lets the threads of earlier works end first; one that ended later would make the count
    // before too high.
    ASSERT_TRUE(VBackgroundFetch::WaitForAll(std::chrono::seconds(10)));
    const std::size_t before = ThreadCount();
    VBackgroundFetch fetch;
    for (int i = 0; i < 16; ++i)
        fetch.Run([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }, [](std::exception_ptr) {});
    ASSERT_TRUE(VBackgroundFetch::WaitForAll(std::chrono::seconds(10)));
    // Counted before any event is pumped, so it rests on the joined threads alone and not on the
    // ends handed back.
    EXPECT_EQ(ThreadCount(), before) << "no thread of a work runs on by itself";
    // The sixteen ends run only as the GUI thread takes its events, and the fetcher stays busy
    // until then.
    ASSERT_TRUE(PumpEventsUntil([&] { return !fetch.IsBusy(); }));
}
} // namespace
