#pragma once

// The frame boundaries in the byte stream of one connection to the measuring computer. A connection starts at a
// boundary, and its first frame gives the version word (format version and stream flag) that every frame of the
// stream carries. A frame that carries it is in its place. A frame that does not is taken all the same when the
// frame after it carries the word (one damaged frame), or when it and the frame after it agree on a new word with
// plausible fields (the stream changed its format). Otherwise the boundary is lost (stray or missing bytes): the
// bytes are skipped up to the first place where two frames in a row carry the word and plausible coordinates and
// paths.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class VFrameAligner
{
public:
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
    // Skips to the first place where the boundary is found again; false when more bytes are needed.
    bool Realign();

    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    std::optional<std::uint16_t> word;
    std::uint64_t skipped = 0;
};
