#pragma once

// Threads kept for short jobs that run beside the thread that hands them out (the trailing block checksums): a job
// takes an idle one, or starts one when none is idle, and gives it back at its end, so that a job costs a wake-up
// instead of a thread's start and end. The idle threads are ended and joined at the process's exit.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class VHelperThread
{
public:
    // Starts the thread; std::system_error when no thread can be had.
    VHelperThread();
    // Waits for the job handed last, then ends and joins the thread.
    ~VHelperThread();
    VHelperThread(const VHelperThread&) = delete;
    VHelperThread& operator=(const VHelperThread&) = delete;

    // An idle thread of the process, or a new one; std::system_error when none can be had.
    static std::unique_ptr<VHelperThread> Take();
    // Keeps the thread for the next Take once its job has ended; a thread handed back with its job still running
    // is taken only after that job.
    static void GiveBack(std::unique_ptr<VHelperThread> helper);

    // Runs the job on the thread, after the job handed before it. The job throws nothing.
    void Run(std::function<void()> job);
    // Waits for the end of the job handed last.
    void Wait();

private:
    void Serve();

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    bool ending = false;
    std::thread thread;
};
