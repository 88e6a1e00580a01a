#pragma once

// The first stage behind the frame receiver, on the ride-control thread: it cleans the stream of decoded frames
// and releases them in batches. A frame whose coordinate is no number, lies beyond the coordinates the binder can
// split into kilometres, or lies further from the last accepted one than a car can go in the time between them is
// refused and never becomes the reference of the next frames. Frames whose coordinate rolls back against the ride
// (more than 10 m from the first one) or repeats the last one are dropped, a jump of the odometer (DPP) against the
// last measured count is replaced by the metres travelled, every accepted frame is numbered, the direction in which
// the coordinate grows is decided once from the first frames, frames out of that order are removed, and frames
// leave in batches of at most 100 once the held frames span 50 m of path, the held frames reach their limit or no
// frame has come for a second (a standing car is shown where it stands).

#include <chrono>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>

#include "baselib/dataflow/VDataProcessor.h"
#include "kesp/acquisition/VKespImportedParameter.h"

class VKespReceiverASIO;

class VMeasureCollector : public VDataProcessor<VKespImportedParameter, VKespImportedParameter>
{
public:
    // The absolute coordinate of a frame not yet seen, m.
    static constexpr double Unset = -10000000.0;
    // In replay mode a transfer stops once more than this many frames wait for release.
    static constexpr std::size_t ReplayInputLimit = 500;
    // The most frames held for release from the network; the rest wait in the receiver's bounded queue.
    static constexpr std::size_t NetworkInputLimit = 4096;
    // The coordinates the binder can split into kilometres of 32 bits, m.
    static constexpr double CoordinateLimit = std::numeric_limits<std::int32_t>::max() * 1000.0;
    // The fastest a car goes, m/s: a coordinate further from the last one than this speed reaches in the frames'
    // time (and one second more, the resolution of their clock) is refused.
    static constexpr double MaxSpeed = 100.0;
    // Refused frames in a row, each within reach of the one before, after which the coordinate has moved for good
    // and the next such frame is the new reference.
    static constexpr std::uint64_t MovedCoordinateFrames = 100;
    // The most frames one release moves.
    static constexpr std::size_t ReleaseBatch = 100;
    // The path the held frames must span before a release, m.
    static constexpr double ReleaseSpan = 50.0;
    // The time without a new frame after which the held frames leave whatever their span.
    static constexpr std::chrono::seconds QuietTime{1};
    // Neighbouring pairs of one sign that decide the direction.
    static constexpr std::uint64_t DirectionPairs = 50;

    // replay: the frames come from a file (its fast or paced replay), not from the network.
    explicit VMeasureCollector(bool replay);
    // Logs the runs of rolled-back and duplicate frames that no later frame closed.
    ~VMeasureCollector() override;
    VMeasureCollector(const VMeasureCollector&) = delete;
    VMeasureCollector& operator=(const VMeasureCollector&) = delete;

    // One decoded frame: dropped, or numbered and held for release.
    void Put(const VKespImportedParameter& frame) override;
    // Puts the frames the receiver has queued, oldest first: from the network as many as NetworkInputLimit leaves
    // room for, the rest staying in the receiver's queue; from a file only until more than ReplayInputLimit frames
    // wait, the rest staying here for the next transfer.
    void TransferFrames(VKespReceiverASIO& receiver);
    // Moves a batch of held frames to the output: once the direction is decided, the order checked and the held
    // frames span ReleaseSpan of path, once they fill the limit of the held frames, or once they are Quiet; when
    // finishing, at once. True when frames were moved.
    bool Release(bool finishing);

    bool HasData() override { return !output.empty(); }
    bool IsEmpty() override { return output.empty(); }
    VKespImportedParameter& Front() override;
    void Pop() override;
    void Flush() override {}
    void Clear() override {}

    // Whether frames were accepted and none has come for QuietTime.
    bool LinkQuiet() const;
    // Whether frames are held and the link is quiet.
    bool Quiet() const;
    // Frames held for release (the ride control's waiting count), and those taken from the receiver that were
    // not put yet.
    std::size_t GetWaitingCount() const { return input.size(); }
    std::size_t GetReceivedCount() const { return received.size(); }
    // 0 until decided, then 1 when the coordinate grows, -1 when it falls.
    int GetDirection() const { return direction; }
    // The ride's direction as the ride control publishes it: the direction times the sign of the last speed.
    int GetDirectionProduct() const { return direction * speedSign; }
    std::uint64_t GetAcceptedCount() const { return acceptedCount; }
    // The odometer values replaced so far.
    std::uint64_t GetCorrectedCount() const { return correctedCount; }
    // The frames refused so far for their coordinate: no number, out of range or out of reach.
    std::uint64_t GetRefusedCount() const { return refusedCount; }

    // The ride's time, path and decoding speed at info level.
    void LogStatistics() const;

private:
    // A run of refused frames: how many, how many of them in a row lay within reach of the one before, and the
    // last refused coordinate with its time.
    struct VRefusedRun
    {
        std::uint64_t count = 0;
        std::uint64_t consistent = 0;
        double last = 0;
        std::uint32_t lastTime = 0;
    };

    // Until the first reference: holds the frame as the candidate, or accepts the candidate once this frame is in
    // its reach; true when the frame goes on to be accepted.
    bool ConfirmReference(const VKespImportedParameter& frame);
    void Accept(const VKespImportedParameter& frame);
    // False for a frame refused for its coordinate; logs the first of a run and counts it.
    bool CheckCoordinate(const VKespImportedParameter& frame);
    // The seconds of the frame's clock: the receiver's for network frames, the recorded ride time for a replay.
    std::uint32_t FrameTime(const VKespImportedParameter& frame) const;
    void LogRefused(VRefusedRun& run, const wchar_t* what);
    bool Full() const;
    bool DecideDirection();
    // The order check of the held frames; false when fewer than 2 are left.
    bool CheckOrder();
    void LogRollbacks();
    void LogDuplicates();

    bool replay;
    // The first frame with a number for a coordinate, until the frame after it confirms it as the reference.
    std::optional<VKespImportedParameter> candidate;
    std::deque<VKespImportedParameter> received;
    std::deque<VKespImportedParameter> input;
    std::deque<VKespImportedParameter> output;
    // The held frames from the front that the order check already passed.
    std::size_t orderedCount = 0;
    std::uint64_t acceptedCount = 0;
    std::uint64_t correctedCount = 0;
    std::uint64_t refusedCount = 0;
    VRefusedRun invalidRun;
    VRefusedRun unreachableRun;
    // The count handed on for the last accepted frame (its own or the replacement), and the one it measured.
    std::int32_t lastDpp = 0;
    std::int32_t lastMeasuredDpp = 0;
    std::uint32_t lastTime = 0;
    std::chrono::steady_clock::time_point lastArrival;
    double lastCoord = Unset;
    double firstCoord = Unset;
    int direction = 0;
    int speedSign = 0;
    std::uint64_t duplicateCount = 0;
    std::uint64_t rollbackCount = 0;
    std::int64_t startTime = 0;
    double firstPath = 0;
    double lastPath = 0;
};
