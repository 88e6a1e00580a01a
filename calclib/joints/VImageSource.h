#pragma once

// Pictures that the image viewer shows one at a time from a picture server: the base of the image sources, which
// holds the connection to the server and the current picture in memory. The servers answer every request with a
// 32-bit little-endian length and that many bytes.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calclib/joints/VTimedTcpClient.h"

// The request record of the camera servers: 1024 bytes, zero-filled; bytes 0 to 19 and 20 to 35 two texts in CP1251,
// each cut to its field, bytes 36 to 39 the signed 32-bit little-endian position.
using VImageRequest = std::array<std::uint8_t, 1024>;
VImageRequest MakeImageRequest(const std::wstring& textA, const std::wstring& textB, std::int32_t position);

// The frame-code requests of the PPR machine, linear-video and joint-step servers: 8 little-endian bytes naming a
// frame by the packed date-time code of its frame file and its index in that file. The PPR and video servers take
// the low 16 bits of the index and a request kind (0 the picture, 2 the rail profile, from 1023 one data channel of
// the whole file); the joint-step servers take all 32 bits of the index.
using VFrameCodeRequest = std::array<std::uint8_t, 8>;
VFrameCodeRequest MakeFrameCodeRequest(std::uint32_t fileCode, std::uint32_t frame, std::uint16_t kind);
VFrameCodeRequest MakeJointStepRequest(std::uint32_t fileCode, std::uint32_t frame);
// A frame as messages name it: "2019_05_12_10_33.lsf[7]".
std::wstring FrameFileText(std::uint32_t fileCode, std::uint32_t frame);

// The outcome of reading one length-prefixed reply.
enum class VReplyRead
{
    Done,
    Empty,  // the server announced 0 bytes: it has no such picture or data
    Failed, // no length, fewer bytes than announced, or more than a reply may hold; the connection is closed
};

// The most bytes a reply may announce; a larger length is taken for a broken stream, not allocated.
inline constexpr std::uint32_t MAX_REPLY_BYTES = 64u << 20;

// Reads the 32-bit little-endian length and then exactly that many bytes, each within the client's limit.
VReplyRead ReadLengthPrefixed(VTimedTcpClient& client, std::vector<std::uint8_t>& data);

class VImageSource
{
public:
    explicit VImageSource(std::chrono::milliseconds limit) : connection(limit) {}
    virtual ~VImageSource() = default;
    VImageSource(const VImageSource&) = delete;
    VImageSource& operator=(const VImageSource&) = delete;

    // The current picture: its size in bytes, a copy of its first bytes (the count copied), and its bytes.
    virtual std::size_t GetImageSize() const { return image.size(); }
    virtual std::size_t ReadImage(void* buffer, std::size_t count) const;
    virtual const std::vector<std::uint8_t>& GetImageStream() const { return image; }
    // The texts the viewer shows with the picture: the name to save it under, the way position, the odometer count,
    // the date, the direction and way, and the window caption.
    virtual std::wstring GetImageName() const = 0;
    virtual std::wstring GetPositionText() const = 0;
    virtual std::wstring GetDppText() const = 0;
    virtual std::wstring GetDateText() const = 0;
    virtual std::wstring GetDirectionText() const = 0;
    virtual std::wstring GetCaption() const = 0;
    // The picture panel draws its measuring ruler, at this scale, turned to the horizontal when GetOrientation.
    virtual bool HasRuler() const = 0;
    virtual double GetScale() const = 0;
    virtual bool GetOrientation() const = 0;
    // One step back or forward, then the picture there.
    virtual void StepBack() = 0;
    virtual void StepForward() = 0;
    // Keeps the source's current odometer shift for later pictures where a source has one.
    virtual void CommitShift() = 0;
    // -1 for a source without frame indices.
    virtual std::int64_t GetFrameIndex() const = 0;
    virtual void GoToFrame(std::int64_t index) = 0;

protected:
    VTimedTcpClient connection;
    std::vector<std::uint8_t> image;
};
