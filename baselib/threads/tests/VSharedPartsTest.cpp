// Work in parts shared with helpers: every part runs once whichever thread claims it, a helper that never begins or
// is busy holds the owner up not at all, a helper inside a part holds it up only for that part, and the first failure
// in order is raised once all claimed parts ended.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "baselib/threads/VSharedParts.h"
#include "baselib/time/tests/WaitFor.h"

namespace
{
// A gate that a part waits at until the test opens it.
class VGate
{
public:
    void Open()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
    void Pass()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};
} // namespace

// The helper is handed its job but is given no processor time before the owner has done every part; when it runs at
// last it finds nothing to do and touches nothing of the owner's.
TEST(SharedParts, AHelperThatNeverGetsToRunHoldsTheOwnerUpNotAtAll)
{
    for (const std::size_t count : {0, 1, 7})
    {
        std::function<void()> late;
        std::vector<std::thread::id> ranOn(count);
        {
            std::vector<int> runs(count, 0);
            VSharedParts parts(count,
                               [&runs, &ranOn](std::size_t i)
                               {
                                   ++runs[i];
                                   ranOn[i] = std::this_thread::get_id();
                               });
            late = parts.HelperJob();
            parts.Finish();
            EXPECT_EQ(runs, std::vector<int>(count, 1)) << count;
        }
        late();
        for (const std::thread::id id : ranOn)
            EXPECT_EQ(id, std::this_thread::get_id());
    }
}

// A helper busy with a job of its own is passed over: the owner does every part and returns while the helper is still
// busy.
TEST(SharedParts, ABusyHelperIsPassedOver)
{
    std::array<VWorkerThread, 2> helpers;
    VGate busy;
    helpers[0].Start([&busy] { busy.Pass(); });
    std::atomic<int> runs{0};
    VSharedParts(5, [&runs](std::size_t) { ++runs; }).Run(helpers);
    EXPECT_EQ(runs, 5);
    busy.Open();
    EXPECT_FALSE(helpers[0].Wait());
}

// A helper inside a part is waited for, and only for that part: the owner runs every other part meanwhile (the last
// of them lets the helper's part end), and the helper's part has ended when Finish returns.
TEST(SharedParts, TheOwnerWaitsOnlyForThePartAHelperRuns)
{
    constexpr std::size_t count = 6;
    VWorkerThread helper;
    VGate gate;
    std::atomic<bool> helperInside{false};
    std::atomic<bool> helperDone{false};
    std::vector<std::thread::id> ranOn(count);
    const std::thread::id owner = std::this_thread::get_id();
    VSharedParts parts(count,
                       [&](std::size_t i)
                       {
                           ranOn[i] = std::this_thread::get_id();
                           if (i == 0)
                           {
                               helperInside = true;
                               gate.Pass();
                               helperDone = true;
                           }
                           if (i == count - 1)
                               gate.Open();
                       });
    helper.Start(parts.HelperJob());
    ASSERT_TRUE(WaitFor([&] { return helperInside.load(); }));
    parts.Finish();
    EXPECT_TRUE(helperDone);
    EXPECT_NE(ranOn[0], owner);
    for (std::size_t i = 1; i < count; ++i)
        EXPECT_EQ(ranOn[i], owner) << i;
    EXPECT_FALSE(helper.Wait());
}

// The parts that fail do not stop the others; the first in order is raised, whichever thread ran it.
TEST(SharedParts, TheFirstFailureInOrderIsRaisedAfterEveryPart)
{
    std::array<VWorkerThread, 2> helpers;
    std::vector<char> ran(9, 0);
    VSharedParts parts(ran.size(),
                       [&ran](std::size_t i)
                       {
                           ran[i] = 1;
                           if (i == 3 || i == 6)
                               throw std::runtime_error(std::to_string(i));
                       });
    try
    {
        parts.Run(helpers);
        ADD_FAILURE() << "no failure raised";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "3");
    }
    EXPECT_EQ(ran, std::vector<char>(ran.size(), 1));
}

// Counts at random, with helpers that are sometimes still on an earlier run: every part runs exactly once.
TEST(SharedParts, EveryPartRunsOnceWhateverTheHelpersDo)
{
    std::mt19937 random(20270102);
    std::array<VWorkerThread, 3> helpers;
    for (int run = 0; run < 300; ++run)
    {
        const std::size_t count = random() % 40;
        std::vector<std::atomic<int>> runs(count);
        VSharedParts(count, [&runs](std::size_t i) { ++runs[i]; }).Run(helpers);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(runs[i], 1) << run << " " << i;
    }
}

// The shared parts going without Finish (the owner's frame left by a failure) run no part on the owner, and wait for
// the parts a helper is inside: they write through the owner's frame until they end.
TEST(SharedParts, GoingWithoutFinishRunsNothingHereAndWaitsForThePartsAHelperIsInside)
{
    constexpr std::size_t count = 5;
    VWorkerThread helper;
    VWorkerThread opener;
    VGate gate;
    std::atomic<bool> helperInside{false};
    std::atomic<int> inside{0};
    std::vector<std::atomic<int>> runs(count);
    const std::thread::id owner = std::this_thread::get_id();
    std::atomic<bool> ranHere{false};
    {
        VSharedParts parts(count,
                           [&](std::size_t i)
                           {
                               ++inside;
                               ranHere = ranHere || std::this_thread::get_id() == owner;
                               if (i == 0)
                               {
                                   helperInside = true;
                                   gate.Pass();
                               }
                               ++runs[i];
                               --inside;
                           });
        helper.Start(parts.HelperJob());
        ASSERT_TRUE(WaitFor([&] { return helperInside.load(); }));
        opener.Start([&gate] { gate.Open(); });
    }
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(runs[0], 1);
    for (std::size_t i = 1; i < count; ++i)
        EXPECT_LE(runs[i], 1) << i;
    EXPECT_FALSE(ranHere);
    EXPECT_FALSE(helper.Wait());
    EXPECT_FALSE(opener.Wait());
}
