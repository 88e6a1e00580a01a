#pragma once

// While one lives on a thread, the program log keeps what that thread writes instead of writing it, in segments:
// Release writes the segments in the order of their keys, each one's messages in the order they came, so that a
// worker that runs its later steps before an earlier one has ended still tells them in their order. A pause on the
// thread writes at once while it lives (the messages of a step that comes before all those kept). What is still
// kept when the hold goes is written then. A mute on the thread (VLogMute) drops what it writes, held or not.
// What a hold keeps is bounded: once the texts kept pass the bound, a message below the warnings is no longer kept
// but counted, and its segment tells the count in one line after what it kept, at the level of the most serious
// message left out; warnings and errors are kept in their place up to twice the bound, and past that counted too, so
// that none is lost without a count at its level. A hold inside another passes its counts to the outer one's segment,
// which tells them with its own.

#include "baselib/log/VProgramLog.h"

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

class VLogHold
{
public:
    // The bytes of text kept before the messages below the warnings are counted instead; twice as many before the
    // warnings and errors are too.
    static constexpr std::size_t kKeptBytes = 4 << 20;

    explicit VLogHold(std::size_t keptBytes = kKeptBytes);
    // Writes what is kept.
    ~VLogHold();
    VLogHold(const VLogHold&) = delete;
    VLogHold& operator=(const VLogHold&) = delete;

    // The segment that the thread's next messages go to; the first is "".
    void Segment(std::string key);
    // Writes what is kept, the segments in the order of their keys; the thread writes at once from then on.
    void Release();
    // Writes what the segments ordered before the key keep, as Release would, and keeps the others and what comes:
    // for a worker whose segments come to an end in their order, so that the log tells each one once it has ended
    // rather than all once the hold goes.
    void WriteBefore(const std::string& key);

    // Keeps the records for the log when a hold lives on the calling thread and no pause; whether it did.
    static bool Keep(VProgramLog& log, std::span<const VLogRecord> records);

    // The thread's messages written at once while it lives.
    class VPause
    {
    public:
        VPause();
        ~VPause();
        VPause(const VPause&) = delete;
        VPause& operator=(const VPause&) = delete;

    private:
        VLogHold* paused;
    };

private:
    // The messages of a segment with their logs, and those left out, by log: how many and the most serious level.
    struct VSegment
    {
        std::vector<std::pair<VProgramLog*, VLogRecord>> messages;
        std::map<VProgramLog*, std::pair<std::size_t, int>> leftOut;
        // The bytes of the messages kept, of the hold's bound.
        std::size_t bytes = 0;
    };
    void KeepOne(VProgramLog& log, const VLogRecord& record);
    // Counts messages of the log left out in the current segment, the most serious of them at the level.
    void LeaveOut(VProgramLog& log, std::size_t count, int level);
    static void WriteSegment(const VSegment& segment);

    std::map<std::string, VSegment> kept;
    std::size_t bound;
    std::size_t keptBytes = 0;
    std::string segment;
    VLogHold* outer;
    bool released = false;
};
