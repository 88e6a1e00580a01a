#pragma once

// PNG files of 8-bit RGB or RGBA rows written by libpng, from packed RGB rows or from the pixel words of cairo's
// image surfaces.

#include <cstddef>
#include <cstdint>
#include <functional>

// How the rows given to the writer hold their pixels.
enum class VPngLayout
{
    // Three bytes a pixel: red, green, blue.
    Rgb,
    // A native-endian 32-bit word a pixel, 0x??RRGGBB (cairo's RGB24); written as RGB without alpha.
    Rgb24Words,
    // A native-endian 32-bit word a pixel, 0xAARRGGBB with premultiplied colour (cairo's ARGB32); written as RGBA
    // with the colour divided by alpha again, rounded to nearest.
    Argb32Words,
};

enum class VPngCompression
{
    // zlib's default level with libpng's adaptive row filters: the smallest files.
    Default,
    // One row filter and zlib's run-length matching: several times faster; as small on pages of flat colour and
    // lines, larger on pictures.
    Fast,
};

struct VPngRows
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Bytes from the start of one row to the start of the next.
    std::size_t stride = 0;
    const std::uint8_t* data = nullptr;
    VPngLayout layout = VPngLayout::Rgb;
};

enum class VPngStatus
{
    Written,
    // libpng could not make its write structure.
    NoStruct,
    // libpng could not make its info structure.
    NoInfo,
    // libpng raised an error while writing, or the sink refused bytes.
    WriteError,
};

// Takes the next bytes of the PNG; false when they could not be kept, which stops the writing.
using VPngSink = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

// Writes the rows, top to bottom, as one non-interlaced PNG of bit depth 8 into the sink; the errors of libpng and
// of the sink come back as the status.
VPngStatus WritePng(const VPngRows& rows, VPngCompression compression, const VPngSink& sink);
