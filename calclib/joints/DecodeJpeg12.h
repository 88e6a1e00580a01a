#pragma once

// The decoder of JPEG images of 12-bit samples (the IJG library of DCMTK built for 12 bits), kept apart so that
// its headers stay out of the rest of the conversion.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The frame of an image as its frame header gives it.
struct VJpegFrame
{
    int precision = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int components = 0;
    // The start-of-frame marker (0xC0 to 0xCF), which names the coding process.
    std::uint8_t marker = 0;
    // The horizontal and vertical sampling factor of each component, 1 to 4.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sampling;
};

// Decodes the 12-bit image of the frame into width × height RGB samples in pixel order, rows packed without
// padding; an image of one component gives its sample to all three. An image that does not decode whole is an
// error, also one whose data the decoder got over with a warning (a scan ending early, a bad code): the result is
// false and the reason is in error.
bool DecodeJpeg12(const std::vector<std::uint8_t>& jpeg, const VJpegFrame& frame, std::vector<std::uint16_t>& rgb,
                  std::string& error);
