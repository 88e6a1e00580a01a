#pragma once

// Worker threads kept for short jobs that run beside the thread that hands them out (the trailing block checksums): a
// job takes an idle one, or a new one when none is idle, and gives it back at its end, so that a job costs a wake-up
// instead of a thread's start and end. The idle threads are ended and joined at the process's exit.

#include <memory>

#include "baselib/threads/VWorkerThread.h"

class VHelperThreads
{
public:
    // An idle worker of the process, or a new one.
    static std::unique_ptr<VWorkerThread> Take();
    // Keeps the worker for the next Take once its job has ended; a worker handed back with its job still running is
    // taken only after that job.
    static void GiveBack(std::unique_ptr<VWorkerThread> helper);
};
