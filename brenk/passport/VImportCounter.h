#pragma once

// The counts that the worker of a running import step publishes and the import engine reads: the rows done and
// their total, the phase that picks the step's label, and the end of the work. The run owns one for each step and
// hands it to the step's worker; every call is safe between the worker's thread and the run's.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// What the run reads of a running worker at one look.
struct VImportStepState
{
    std::uint32_t done = 0;
    std::uint32_t total = 0;
    // The park import's phase: it picks the label of the step.
    std::uint8_t phase = 0;
    // The worker has published its total: the bar gets its range.
    bool started = false;
    // A new phase with a total of its own: the bar gets a new range.
    bool phaseChanged = false;
};

class VImportCounter
{
public:
    // The worker's side. Start publishes the total, and the rows count from 0 again.
    void Start(std::uint32_t total);
    // Rows that the total counts beside those published (the speeds of the train types of a speed section).
    void AddToTotal(std::uint32_t rows);
    void Advance(std::uint32_t rows = 1);
    // A new phase with a total of its own, the rows from 0.
    void EnterPhase(std::uint8_t phase, std::uint32_t total);
    // The work has ended, on every way out.
    void Finish();

    // The run's side.
    VImportStepState Look() const;
    // The run has taken the new phase.
    void ClearPhaseChanged();
    bool Finished() const;
    // Waits at most the time given and returns as soon as the work ends; true once it has ended.
    bool WaitForFinish(std::chrono::milliseconds limit);

private:
    mutable std::mutex mutex;
    std::condition_variable finishedChanged;
    VImportStepState state;
    bool finished = false;
};
