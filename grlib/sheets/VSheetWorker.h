#pragma once

// The thread on which one sheet draws its kilometre while the caller goes on. It runs one job at a time: Start
// hands one in, Wait waits for it to end and takes its failure. The thread is made at the first job and joined
// when the worker goes; a job's failure is caught on the thread and kept for Wait, and the job counts as ended on
// every way out, so Wait always returns. A job runs under the drawing-pass lock (grlib/drawing/CairoHelpers.h): the
// workers of several sheets draw one after the other, beside the caller.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class VSheetWorker
{
public:
    VSheetWorker() = default;
    // Waits for the job running and joins the thread; a failure not taken is dropped.
    ~VSheetWorker();
    VSheetWorker(const VSheetWorker&) = delete;
    VSheetWorker& operator=(const VSheetWorker&) = delete;

    // Runs the job on the thread, once the job before has ended. A thread that cannot be made raises
    // std::system_error, and the job does not run.
    void Start(std::function<void()> job);
    // Waits until the job handed in has ended; its failure, null when it went through or none was handed in.
    std::exception_ptr Wait();

private:
    void Work();
    // The end of the job: its failure kept, the worker idle again.
    void Ended(std::exception_ptr error) noexcept;

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> job;
    // From Start to the end of its job.
    bool busy = false;
    bool stopping = false;
    std::exception_ptr failure;
    std::thread thread;
};
