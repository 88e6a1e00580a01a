/*
 * Finds out by polling whether the comparison has finished, looking at the busy flag before the
 * items.
 */
#include "brenk/gors/VComparisonWork.h"

#include <thread>

VComparisonWork::VComparisonWork(std::size_t count) : count(count), items(std::make_unique<VComparisonItem[]>(count))
{
}

bool VComparisonWork::AllItemsDone() const
{
    if (busy)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!items[i].done)
            return false;
    return true;
}

void VComparisonWork::WaitUntilAllItemsDone(std::chrono::milliseconds interval) const
{
    for (;;)
    {
        const auto round = std::chrono::steady_clock::now();
        if (AllItemsDone())
            return;
        // The time spent testing counts towards the interval: after a 200 ms test, a one-second
        // interval sleeps about 800 ms.
        std::this_thread::sleep_until(round + interval);
    }
}
