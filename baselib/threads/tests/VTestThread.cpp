/*
 * Runs a job on an owned worker and turns whatever it raises into a test failure on the joining
 * thread. Both starting constructors hand the job to the worker; Join takes the failure out and
 * gives it to FailOn. The worker pointer alone tells whether a join is still due.
 */
#include "baselib/threads/tests/VTestThread.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/threads/VWorkerThread.h"

#include <gtest/gtest.h>

#include <utility>

VTestThread::VTestThread() = default;

VTestThread::VTestThread(std::function<void()> job, const char* part)
    : worker(std::make_unique<VWorkerThread>()), part(part)
{
    worker->Start(std::move(job));
}

VTestThread::VTestThread(std::function<void(std::stop_token)> job, const char* part)
    : worker(std::make_unique<VWorkerThread>()), part(part)
{
    // The token is copied into the job, which therefore does not refer to this object and still
    // sees the request after a move.
    worker->Start([job = std::move(job), token = stop.get_token()] { job(token); });
}

VTestThread::VTestThread(VTestThread&& other) noexcept = default;

VTestThread& VTestThread::operator=(VTestThread&& other) noexcept
{
    if (this != &other)
    {
        // The old job must end before its worker and stop source are replaced.
        RequestStop();
        Join();
        worker = std::move(other.worker);
        stop = std::move(other.stop);
        part = other.part;
    }
    return *this;
}

VTestThread::~VTestThread()
{
    RequestStop();
    Join();
}

bool VTestThread::Join()
{
    if (!worker)
        return true;
    const std::exception_ptr failure = worker->Wait();
    // Reset before reporting, so a second Join finds nothing to report.
    worker.reset();
    FailOn(failure, part);
    return !failure;
}

bool VTestThread::Joinable() const
{
    return worker != nullptr;
}

void VTestThread::RequestStop()
{
    stop.request_stop();
}

void FailOn(const std::exception_ptr& failure, const char* part)
{
    if (!failure)
        return;
    try
    {
        std::rethrow_exception(failure);
    }
    catch (const VException& error)
    {
        ADD_FAILURE() << part << " failed: " << WStringToString(error.GetFullText());
    }
    catch (const std::exception& error)
    {
        ADD_FAILURE() << part << " failed: " << error.what();
    }
    catch (...)
    {
        ADD_FAILURE() << part << " failed with an exception of no known kind";
    }
}
