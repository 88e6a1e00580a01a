#pragma once

// The worker thread that brings the measuring computer's frames into the program for one ride: a TCP client of
// the measuring computer that cuts the stream into frames of 512 bytes at their boundaries (found again by the
// frames' own version word after stray bytes, VFrameAligner) and reconnects by itself, or the replay of
// a recorded .inm file, as fast as the consumer takes the frames or paced to the speed recorded in them. Every
// frame is decoded at once and queued; the ride control drains the queue.
//
// Shared with the ride control, each under its own lock: the frame queue, the link state and the dump folder; and
// the flags pauseToggle, endOfFile and stop_requested. No two of these locks are held together.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>

#include "baselib/settings/VDebugSetting.h"
#include "kesp/acquisition/BasicThread.h"
#include "kesp/acquisition/LockedValue.h"
#include "kesp/acquisition/VKespImportedParameter.h"

// 1 or more: every frame taken goes into inm.csv of the dump folder; 2 or more: the network frames also into
// inmdump.inm.
DECLARE_DEBUG_SETTING(DUMP_INM, int, 0, VDebugFile::KespDebug);

enum class VFrameSourceKind
{
    Network = 0,
    FastFile = 1,     // "Файл INM (Быстрый перегон)"
    RideImitation = 2, // "Файл INM (Имитация поездки)"
};

// What a ride hands the receiver: its data-source choice and, for the network, the address of the measuring
// computer (the setting Sensor of the program's settings, VKespConfig).
struct VFrameSource
{
    VFrameSourceKind kind = VFrameSourceKind::Network;
    // Network: a host name or an address in text form, and the service.
    std::wstring host;
    std::string service = "12345";
    // File: the .inm file, the first and the last frame to replay (inclusive), and the seconds since 1970 of the
    // recording, which stand in for a missing ride time.
    std::wstring file;
    std::uint64_t firstFrame = 0;
    std::uint64_t lastFrame = 0;
    std::uint32_t recordTime = 0;

    // The wait before each new try after a failed connection attempt, ms.
    unsigned reconnectWaitMs = 1000;
    // Network: the most decoded frames the queue holds; a frame arriving at a full queue is dropped and logged.
    std::size_t maxQueuedFrames = 65536;
    // The most CSV lines that wait for the dump folder.
    std::size_t maxBufferedCsvLines = 100000;
};

namespace boost::asio
{
class io_context;
}

class VKespReceiverASIO : public threads::basic_thread
{
public:
    // Logs the developer option DUMP_INM at debug level.
    VKespReceiverASIO();
    // Stops a receiver that still runs: its thread works on this object.
    ~VKespReceiverASIO();

    // Starts the thread of the source's kind and returns once it has started (true) or failed (false): the network
    // thread starts before any connection exists; a file that cannot be opened fails.
    bool Start(const VFrameSource& source);
    // Stops the event loop, stops and joins the thread, then resets pauseToggle and endOfFile.
    void Stop();
    // The folder of the diagnostic dumps; empty until the ride's temporary folder exists. A new folder takes the
    // frames taken from then on, the earlier ones stay in the folder that was in force when they were taken.
    void SetDumpFolder(const std::wstring& folder);

    // The queued records up to the count, oldest first; the rest stay queued.
    std::deque<VKespImportedParameter> TakeFrames(std::size_t most = std::numeric_limits<std::size_t>::max());
    std::size_t GetQueuedCount() const;
    // Network: the whole frames taken from the connections since Start, queued or dropped at a full queue; a frame
    // counted here is already queued, so that a caller that sent a known count can wait for it.
    std::uint64_t GetFramesTaken() const;
    // 0 no frame received since the network mode started, 1 the last frame came from the original stream, 2 from
    // a duplicate stream.
    int GetLinkState() const;
    // -1 until started, else the VFrameSourceKind.
    int GetSourceKind() const;

    // Set once by the ride control to pause a file replay and once more to resume it.
    threads::flag pauseToggle;
    // Raised by the file replay after the last frame.
    threads::flag endOfFile;

private:
    class NetworkSession;
    class FileReplay;

    void RunNetwork();

    VFrameSource source;
    LockedValue<int> sourceKind{-1};
    LockedValue<std::wstring> dumpFolder;
    LockedValue<int> linkState{0};
    LockedValue<std::deque<VKespImportedParameter>> frames;
    LockedValue<std::uint64_t> framesTaken{0};
    // The event loop of the running network thread, null at other times; Stop stops it under this lock.
    LockedValue<boost::asio::io_context*> eventLoop{nullptr};
    int dumpLevel = 0;
};
