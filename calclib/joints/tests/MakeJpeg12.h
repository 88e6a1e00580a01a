#pragma once

#include <cstdint>
#include <vector>

enum class VJpegCoding
{
    Lossless,
    // Extended sequential at quality 95; colour images are coded as YCbCr, as cameras code them.
    Lossy,
};

// A JPEG of 12-bit samples (one grey or three RGB components per pixel, in pixel order) made by the 12-bit IJG
// encoder of DCMTK.
std::vector<std::uint8_t> MakeJpeg12(std::uint16_t width, std::uint16_t height, std::uint16_t components,
                                     std::vector<std::uint16_t> samples, VJpegCoding coding = VJpegCoding::Lossless);
