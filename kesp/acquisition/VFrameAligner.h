#pragma once

// The frame boundaries in the byte stream of one connection to the measuring computer. A connection starts at a
// boundary, and its first frame gives the version word (format version and stream flag) that every frame of the
// stream carries. A frame that carries it is in its place. A frame that carries another known word (a format
// version the frames have, with either stream flag) starts a new format only when it and the frames after it
// carry the word with plausible coordinates that go on from the last frame (coordinate and path within reach, the
// path not falling). Anything else is a lost boundary (stray or missing bytes, a frame damaged in its word): the
// bytes are skipped up to the first place where frames in a row carry the stream's word with plausible
// coordinates.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class VFrameAligner
{
public:
    // Frames in a row that confirm a boundary or a new word.
    static constexpr std::size_t ConfirmingFrames = 3;
    // The newest frame format version.
    static constexpr std::uint16_t NewestVersion = 9;
    // The farthest the coordinate and the path go from one frame to the next, m.
    static constexpr double FrameReach = 10.0;

    void Append(const std::uint8_t* data, std::size_t size);
    // The next frame in place (MeasurementFrameSize bytes, valid until the next call), or null when more bytes are
    // needed to find or to tell it.
    const std::uint8_t* Next();
    // The bytes skipped since the last call.
    std::uint64_t TakeSkipped();
    // A new connection: the bytes held are dropped, the version word is given by its first frame.
    void Reset();

private:
    std::size_t Available() const { return bytes.size() - start; }
    const std::uint8_t* Take();
    // Whether the frames from offset (from start) on confirm the word; continuing: they go on from the last frame.
    bool Confirms(std::size_t offset, std::uint16_t candidate, bool continuing) const;
    // Whether the frame, k frames after the last one taken, is within reach of it.
    bool Continues(const std::uint8_t* frame, std::size_t k) const;
    // Skips to the first place where the boundary is found again; false when more bytes are needed.
    bool Realign();

    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    std::optional<std::uint16_t> word;
    // The coordinate and the path of the last frame taken, m.
    struct VPlace
    {
        double coord;
        double path;
    };
    std::optional<VPlace> last;
    std::uint64_t skipped = 0;
};
