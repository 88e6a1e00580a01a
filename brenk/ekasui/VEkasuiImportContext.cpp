/*
 * Each flag pairs a mutex with a condition, so the worker's SetRunning releases the driver's
 * WaitForStart, and the driver's Go then releases the worker's WaitForGo.
 */
#include "brenk/ekasui/VEkasuiImportContext.h"

void VEkasuiImportContext::SetRunning(bool value)
{
    {
        std::lock_guard lock(runningMutex);
        running = value;
    }
    runningChanged.notify_all();
}

bool VEkasuiImportContext::WaitForGo(std::stop_token stop)
{
    std::unique_lock lock(goMutex);
    // A go set before this wait began still ends it at once, because the predicate is tested
    // first.
    return goSignal.wait(lock, stop, [this] { return go; });
}

bool VEkasuiImportContext::Running() const
{
    std::lock_guard lock(runningMutex);
    return running;
}

bool VEkasuiImportContext::WaitForStart(std::chrono::milliseconds limit)
{
    std::unique_lock lock(runningMutex);
    return runningChanged.wait_for(lock, limit, [this] { return running; });
}

void VEkasuiImportContext::Go()
{
    {
        std::lock_guard lock(goMutex);
        go = true;
    }
    goSignal.notify_all();
}

void VEkasuiImportContext::ResetForImporter()
{
    // SetRunning gives up runningMutex before goMutex is taken, so the two are not held together.
    SetRunning(false);
    std::lock_guard lock(goMutex);
    go = false;
}
