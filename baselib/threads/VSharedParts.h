#pragma once

// Work in parts that a thread shares with helper threads: each part runs once, on whichever thread claims it first.
// The owner hands a helper job to each helper that is idle, then claims every part still left itself and waits only
// for the parts that a helper claimed and still runs. A helper that has not begun (starved of processor time, or
// still on an earlier job) so never holds the owner up, and the work does not depend on which thread ran a part. A
// helper job that begins late finds nothing left and ends at once: it holds the state it claims from, never the
// owner's frame, and calls no part.
//
// A part's failure is caught on the thread it ran on; Finish raises the failure of the first part in order that
// failed, once every claimed part has ended. The shared parts going without Finish leave their parts unclaimed and
// wait for the ones helpers run.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

#include "baselib/threads/VWorkerThread.h"

class VSharedParts
{
public:
    // `part` is called once with each index below `count`, on any thread: it writes only what belongs to its index.
    VSharedParts(std::size_t count, std::function<void(std::size_t)> part);
    ~VSharedParts();
    VSharedParts(const VSharedParts&) = delete;
    VSharedParts& operator=(const VSharedParts&) = delete;

    // A job for a helper thread: claims and runs parts until none is left.
    std::function<void()> HelperJob() const;
    // Hands a helper job to each idle helper (one whose thread cannot be made is passed over), then Finish.
    void Run(std::span<VWorkerThread> helpers);
    // Runs every part that no helper has claimed on this thread, waits for those the helpers run, and raises the
    // first failure; the parts are then all done.
    void Finish();

private:
    struct VState;
    std::shared_ptr<VState> state;
};
