/*
 * Passes progress from a worker's thread to the thread that displays it, with one mutex over both
 * the counts and the end flag. Nothing resets finished, so a counter serves a single piece of
 * work.
 */
#include "brenk/passport/VImportCounter.h"

void VImportCounter::Start(std::uint32_t total)
{
    std::lock_guard lock(mutex);
    state.total = total;
    state.done = 0;
    state.started = true;
}

void VImportCounter::AddToTotal(std::uint32_t rows)
{
    std::lock_guard lock(mutex);
    state.total += rows;
}

void VImportCounter::Advance(std::uint32_t rows)
{
    std::lock_guard lock(mutex);
    state.done += rows;
}

void VImportCounter::EnterPhase(std::uint8_t phase, std::uint32_t total)
{
    std::lock_guard lock(mutex);
    // The values follow the field order of VImportStepState: done, total, phase, started,
    // phaseChanged.
    state = {0, total, phase, true, true};
}

void VImportCounter::Finish()
{
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    finishedChanged.notify_all();
}

VImportStepState VImportCounter::Look() const
{
    std::lock_guard lock(mutex);
    return state;
}

void VImportCounter::ClearPhaseChanged()
{
    std::lock_guard lock(mutex);
    state.phaseChanged = false;
}

bool VImportCounter::Finished() const
{
    std::lock_guard lock(mutex);
    return finished;
}

bool VImportCounter::WaitForFinish(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex);
    // The predicate covers a Finish that came before the wait as well as spurious wake-ups; on a
    // timeout its last value is returned.
    return finishedChanged.wait_for(lock, limit, [this] { return finished; });
}
