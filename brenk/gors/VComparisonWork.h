#pragma once

// The work of the comparison of the track database with an EKASUI passport database: its work items, which its
// worker threads take one by one and mark done, and the busy flag that stays set while the comparison still
// prepares or hands out work. The comparison dialog tests once a second whether all the work is done; the test
// takes no lock, every flag being an atomic that one thread sets once.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

struct VComparisonItem
{
    // Set by the worker that finished the item.
    std::atomic<bool> done{false};
};

class VComparisonWork
{
public:
    // count work items, none done; busy until the caller clears it.
    explicit VComparisonWork(std::size_t count);

    VComparisonItem& Item(std::size_t index) { return items[index]; }
    std::size_t Count() const { return count; }
    void SetBusy(bool value) { busy = value; }

    // True when the comparison is not busy and every item is done (at once without items). Changes nothing.
    bool AllItemsDone() const;
    // Tests once per interval, measured from the start of each round (steady clock), until all items are done.
    void WaitUntilAllItemsDone(std::chrono::milliseconds interval = std::chrono::seconds(1)) const;

private:
    std::atomic<bool> busy{true};
    std::size_t count;
    // Contiguous, in the order of the work.
    std::unique_ptr<VComparisonItem[]> items;
};
