#pragma once

// A joinable thread that runs one job at a time while its owner goes on: Start hands a job in once the one before has
// ended, Wait waits for the end of the job handed last and takes its failure. The thread is made at the first job and
// joined when the worker goes, after its job.
//
// Every job runs under the worker's guard: whatever escapes it is caught on the thread and kept for Wait, and the job
// counts as ended on every way out, so that Wait and the destructor always return. A failure that no Wait took (the
// worker went, or the next job was handed in first) is logged instead, never lost. A job that holds work to undo
// (a transaction, a file being written) undoes it by its own guards as the failure leaves it.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class VWorkerThread
{
public:
    VWorkerThread() = default;
    // Waits for the job running and joins the thread.
    ~VWorkerThread();
    VWorkerThread(const VWorkerThread&) = delete;
    VWorkerThread& operator=(const VWorkerThread&) = delete;

    // Runs the job on the thread, once the job before has ended. A thread that cannot be made raises
    // std::system_error, and the job does not run.
    void Start(std::function<void()> job);
    // Start without waiting: false, and the job not run, while the job before has not ended (its thread may not even
    // have begun it). Raises as Start does.
    bool TryStart(std::function<void()> job);
    // Waits until the job handed last has ended; its failure, null when it went through or none was handed in.
    std::exception_ptr Wait();
    // Whether the job handed last has ended (or none was handed in), without waiting: Wait then returns at once, and
    // what the job wrote is seen by the caller.
    bool IsIdle();

private:
    // Under the lock, with the worker idle: makes the thread at the first job and hands the job in.
    void HandIn(std::function<void()> next);
    void Work();
    // The job under the guard: its failure, null when it went through.
    static std::exception_ptr RunGuarded(const std::function<void()>& job) noexcept;
    // The end of the job: its failure kept, the worker idle again.
    void Ended(std::exception_ptr error) noexcept;
    // Under the lock, with the worker idle: a failure that no Wait took is logged and dropped.
    void LogUntaken() noexcept;

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    // From Start to the end of its job.
    bool busy = false;
    bool stopping = false;
    std::exception_ptr failure;
    std::thread thread;
};
