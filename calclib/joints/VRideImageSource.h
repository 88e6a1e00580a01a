#pragma once

// What the image sources of a loaded ride share: the ride and the current frame, the side served once the car's
// stand is taken into account, the connection to the server and the fetch of one length-prefixed picture, and the
// texts of the ride's a-priori data that describe the picture.

#include <cstdint>
#include <memory>
#include <string>

#include "calclib/joints/VImageSource.h"

class VDataSet;

// The time limit of each step of an exchange with an image server.
inline constexpr std::chrono::milliseconds IMAGE_EXCHANGE_LIMIT{5000};

class VRideImageSource : public VImageSource
{
public:
    std::int64_t GetFrameIndex() const override { return static_cast<std::int64_t>(index); }
    // Whether the last load gave the current frame's own picture; after a frame the server lacks, or one outside the
    // ride, the picture held is still an earlier frame's.
    bool LastLoadFound() const { return found; }
    // The odometer count of the frame; empty outside the ride.
    std::wstring GetDppText() const override;
    std::wstring GetDateText() const override;
    std::wstring GetDirectionText() const override;
    // Direction, position, date and "[" odometer count "]".
    std::wstring GetCaption() const override;
    // One frame back or forward while one is there, then the frame is loaded again.
    void StepBack() override;
    void StepForward() override;
    // A frame inside the ride is loaded; one outside is ignored.
    void GoToFrame(std::int64_t frame) override;
    bool HasRuler() const override { return false; }
    double GetScale() const override { return 1.0; }
    bool GetOrientation() const override { return false; }
    void CommitShift() override {}

protected:
    // Fetches the current frame's picture from the server.
    virtual void Load() = 0;
    // Raises the null-pointer error without a ride.
    VRideImageSource(std::shared_ptr<VDataSet> ride, std::uint64_t index, std::chrono::milliseconds limit);

    std::uint64_t FrameCount() const;
    bool InsideRide() const { return index < FrameCount(); }
    // The ride's direction of movement: 1, -1 or another value.
    std::int32_t MoveDirection() const;
    // +1 when the speed at the middle frame is zero or more, else -1.
    std::int32_t SpeedSign() const;
    // The side whose equipment looks at the rail of the side: the other one when the car ran against its stand.
    std::int32_t ServedSide(std::int32_t side) const;
    // A value of the parameter at the frame; the range error beyond its end.
    std::uint32_t Value(std::int32_t code, std::uint64_t frame) const;

    // Resolver and connection failures are raised as system errors.
    void ConnectTo(const std::wstring& address, const std::wstring& port);
    // Sends the request and reads the answer's length and picture: true with the picture taken, false when the
    // server has no such frame (the missing text is logged, the previous picture stays). Socket failures and
    // lengths beyond a picture's bound are raised as system errors.
    bool FetchPicture(const void* request, std::size_t size, const std::wstring& missing);
    void ReadExactly(void* bytes, std::size_t size);
    // The way position of the frame's coordinate, or the text given for a frame outside the ride.
    std::wstring PositionText(const wchar_t* outside) const;
    // "Выход за пределы проезда" in the log; nothing found.
    void LogOutsideRide();

    std::shared_ptr<VDataSet> ride;
    std::uint64_t index;
    bool found = false;
};
