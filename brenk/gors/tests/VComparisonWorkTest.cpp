// The completion test of the comparison's work: busy flag and done flags, and the waiting caller.

#include "brenk/gors/VComparisonWork.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// Marks items done by hand in a table of cases, then from worker threads, and compares what
// AllItemsDone reports before and after. The busy flag outweighs the items: with it set the answer
// is false even for zero items.
TEST(VComparisonWork, AllItemsDoneOnlyWhenNotBusyAndEveryItemIsDone)
{
    struct Case
    {
        const char* name;
        std::size_t count;
        bool busy;
        // Indexes of the items to mark; {0, 2} of three leaves item 1 not done.
        std::vector<std::size_t> done;
        bool expected;
    };
    const Case cases[] = {
        {"busy with every item done", 2, true, {0, 1}, false},
        {"the second of three not done", 3, false, {0, 2}, false},
        {"the first of three not done", 3, false, {1, 2}, false},
        {"all three done", 3, false, {0, 1, 2}, true},
        {"no items and not busy", 0, false, {}, true},
        {"no items and busy", 0, true, {}, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VComparisonWork work(test.count);
        work.SetBusy(test.busy);
        for (const std::size_t item : test.done)
            work.Item(item).done = true;
        EXPECT_EQ(work.AllItemsDone(), test.expected);
    }
}

TEST(VComparisonWork, TheWaitEndsOnceTheWorkersHaveDoneTheirItems)
{
    VComparisonWork work(3);
    // Declared after work, so the threads are joined before the object they reference is
    // destroyed.
    std::vector<std::jthread> workers;
    for (std::size_t item = 0; item < work.Count(); ++item)
        workers.emplace_back(
            [&work, item]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20 * (item + 1)));
                work.Item(item).done = true;
            });
    // Cleared before the wait, since AllItemsDone stays false while busy.
    work.SetBusy(false);
    // Relies on timing: item 2 sleeps 20 * 3 = 60 ms, so this check must run before that passes.
    EXPECT_FALSE(work.AllItemsDone());
    work.WaitUntilAllItemsDone(std::chrono::milliseconds(5));
    EXPECT_TRUE(work.AllItemsDone());
    for (std::jthread& worker : workers)
        worker.join();
}
