#pragma once

// The small stages at the head of the frame chain: frames that carry nothing usable are dropped, GPS times are
// interpolated between their changes, impossible time stamps are counted, and frames are delayed by a distance
// or while a curve lasts. Every stage passes the frame records themselves, never copies.

#include <cstdint>
#include <deque>
#include <memory>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/params/VKespParameter.h"

using VFrameStage = VDetectorNode<VKespParameterPtr, VKespParameterPtr>;
// A stage that reports nothing when it is destroyed with frames left.
using VQuietFrameStage = VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>;

// Drops frames in which every geometry channel (pits and rich of both rails, gauge, level) is corrupt or off.
class VTrashFilter : public VFrameStage
{
public:
    VTrashFilter() : VFrameStage(L"VTrashFilter") {}
    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;
};

// Drops frames outside the a-priori data of the process-wide track situation.
class VInvalidCoordFilter : public VFrameStage
{
public:
    VInvalidCoordFilter() : VFrameStage(L"VInvalidCoordFilter") {}
    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;
};

// The frames whose GPS time the interpolation has settled, in the order of travel, until the gate behind it
// passes them on.
using VSettledGpsTimes = std::deque<VKespParameterPtr>;

// Fills the GPS time of the frames between two changes of the GPS time along the line over the coordinate.
// A window that stays on one time leaves unchanged once it holds more than MAX_GPS_TIME_BUFFER_SIZE frames.
// With a gate later in the chain the stage passes every frame on at once and lists there the frames whose time
// is settled, so that the window runs while the stages between hold the frames; without one it holds the window.
class VGPSTimeInterpolation : public VFrameStage
{
public:
    explicit VGPSTimeInterpolation(std::shared_ptr<VSettledGpsTimes> settled = nullptr);
    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;
    void Flush() override;

private:
    // The frame's GPS time is final: it goes on, or onto the settled list.
    void Settle(VKespParameterPtr&& frame);

    std::shared_ptr<VSettledGpsTimes> settled;
    std::deque<VKespParameterPtr> window;
};

// Holds each frame until the GPS time interpolation before it has settled the frame's time. No stage between
// the two reads the GPS time, drops frames or changes their order.
class VGPSTimeGate : public VFrameStage
{
public:
    explicit VGPSTimeGate(std::shared_ptr<VSettledGpsTimes> settled)
        : VFrameStage(L"VGPSTimeGate"), settled(std::move(settled))
    {
    }
    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;
    // The interpolation before has settled every frame by now.
    void Flush() override;

private:
    std::shared_ptr<VSettledGpsTimes> settled;
    std::deque<VKespParameterPtr> arrived;
};

// Counts the frames whose time stamps of the measuring computer or of GPS are impossible and reports their
// shares in the log when it is destroyed. Frames pass unchanged.
class VVerifyTime : public VQuietFrameStage
{
public:
    VVerifyTime() = default;
    VVerifyTime(const VVerifyTime&) = delete;
    VVerifyTime& operator=(const VVerifyTime&) = delete;
    ~VVerifyTime() override;
    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;

    std::uint64_t GetFrameCount() const { return frames; }
    std::uint64_t GetPcErrorCount() const { return pcErrors; }
    std::uint64_t GetGpsErrorCount() const { return gpsErrors; }

private:
    double gpsOrigin = 0;
    bool hasOrigin = false;
    std::uint64_t frames = 0;
    std::uint64_t pcErrors = 0;
    std::uint64_t gpsErrors = 0;
};

// Delays frames by a distance: a frame leaves once a frame farther than the distance from it, in either
// direction, has arrived.
class VKespParameterDelay : public VQuietFrameStage
{
public:
    VKespParameterDelay() = default;
    // m
    void SetDelay(double distance) { delay = distance; }
    double GetDelay() const { return delay; }
    void Put(const VKespParameterPtr& frame) override;
    void Flush() override;

private:
    double delay = 0;
    std::deque<VKespParameterPtr> window;
};

// Holds frames while the newest lies in a curve; the first frame after the curve releases them all with it.
// The curve side is the frame's own when the curvature channel is on, else the passport's.
class VKespParameterCurveDelay : public VQuietFrameStage
{
public:
    VKespParameterCurveDelay() = default;
    void Put(const VKespParameterPtr& frame) override;
    void Flush() override;

private:
    std::deque<VKespParameterPtr> window;
};
