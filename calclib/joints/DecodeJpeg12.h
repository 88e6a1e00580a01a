#pragma once

// The decoder of JPEG images of 12-bit samples (the IJG library of DCMTK built for 12 bits), kept apart so that
// its headers stay out of the rest of the conversion.

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // Each component's identifier, which its scans name it by.
    std::vector<std::uint8_t> identifiers;
};

// The one buffer of a picture's pixels, not zeroed: room for its samples as the 12-bit decoder gives them (16 bits
// each) and for the 8-bit RGB rows made of them in place, so that no second copy of the picture is taken.
class VJpegPixels
{
public:
    // Room for the pixels as 8-bit RGB and, when sampleComponents is not 0, as that many 16-bit samples each.
    VJpegPixels(std::size_t pixels, int sampleComponents);

    std::uint16_t* Samples() { return words.get(); }
    // Width × height pixels of three bytes, rows packed without padding.
    std::uint8_t* Rgb() { return reinterpret_cast<std::uint8_t*>(words.get()); }

private:
    std::unique_ptr<std::uint16_t[]> words;
};

// Decodes the 12-bit image of the frame (one grey or three colour components) into the pixels and maps every sample
// to its byte of the RGB rows with toByte; an image of one component gives its byte to all three. An image that
// does not decode whole is an error, also one whose data the decoder got over with a warning (a scan ending early, a
// bad code): the result is false and the reason is in error.
bool DecodeJpeg12(const std::vector<std::uint8_t>& jpeg, const VJpegFrame& frame, std::uint8_t (*toByte)(std::uint16_t),
                  VJpegPixels& pixels, std::string& error);
