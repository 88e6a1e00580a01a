#pragma once

// The GRK speed search of the ride after the repair on a thread of its own, beside the re-decoding of the same range
// on the run's thread: the user waits for the longer of the two instead of both. The search reads the ride and its
// own copy of the a-priori data and answers to a situation of its own (a stand-in), so the re-decoding keeps the
// process-wide one; once both are done, the search's situation is made the process-wide one, as when the search
// runs after the re-decoding.
//
// The ride holds every channel either of them loads before the thread starts, and the re-decoding's later loads of
// the same channels read nothing: the two frame passes see the ride as the one after the other would.

#include <atomic>
#include <cstdint>
#include <exception>
#include <future>
#include <map>
#include <thread>

#include "baselib/types/VSpeeds.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/situation/VSituation.h"

class VDataSet;
class VProgressInterface;

class VGrkSpeedSearch
{
public:
    // Loads the channels of the re-decoding and of the search into the ride and starts the search over the frames
    // [firstFrame, endFrame); false, no thread, when ABS_COORD or CORRUPT does not load (logged).
    bool Start(VDataSet& ride, std::uint64_t firstFrame, std::uint64_t endFrame);
    // Waits for the search, keeping the progress window answering meanwhile: a cancel of the window (the program
    // asked to end) stops the search within a pass. Its exception passes on here. The speeds found into maxSpeeds
    // and the search's situation the process-wide one; neither when it was stopped.
    void Finish(std::map<std::int32_t, VSpeeds>& maxSpeeds, VProgressInterface* progress);
    // A search not finished (the run left by an exception) is stopped and waited for, never left running.
    ~VGrkSpeedSearch();

private:
    void Search(VDataSet& ride, std::uint64_t firstFrame, std::uint64_t endFrame) noexcept;

    VAprinfo aprinfo;
    VSituation situation;
    std::map<std::int32_t, VSpeeds> speeds;
    // Set by the thread: the exception that ended it, or finished once it found the speeds; ended (ready) when it
    // is done either way.
    std::exception_ptr error;
    bool finished = false;
    std::promise<void> ending;
    std::future<void> ended = ending.get_future();
    // Asked by the search before each frame and pass.
    std::atomic<bool> stop{false};
    std::thread thread;
};
