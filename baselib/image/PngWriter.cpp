#include "baselib/image/PngWriter.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace
{
void SinkWrite(png_structp png, png_bytep bytes, png_size_t size)
{
    const auto* sink = static_cast<const VPngSink*>(png_get_io_ptr(png));
    if (!(*sink)(bytes, size))
        png_error(png, "the sink refused the bytes");
}

// The status tells the caller what failed; libpng's own handlers would print to the standard error stream too.
[[noreturn]] void QuietError(png_structp png, png_const_charp /*message*/)
{
    png_longjmp(png, 1);
}

void QuietWarning(png_structp /*png*/, png_const_charp /*message*/)
{
}

// The sink keeps what it was given; libpng's own flush would take the sink for a FILE.
void SinkFlush(png_structp /*png*/)
{
}

std::uint32_t Word(const std::uint8_t* row, std::uint32_t column)
{
    std::uint32_t word = 0;
    std::memcpy(&word, row + std::size_t{column} * 4, sizeof word);
    return word;
}

void Rgb24Row(const std::uint8_t* row, std::uint32_t width, std::uint8_t* out)
{
    for (std::uint32_t column = 0; column < width; ++column, out += 3)
    {
        const std::uint32_t word = Word(row, column);
        out[0] = static_cast<std::uint8_t>(word >> 16);
        out[1] = static_cast<std::uint8_t>(word >> 8);
        out[2] = static_cast<std::uint8_t>(word);
    }
}

std::uint8_t Unpremultiplied(std::uint32_t colour, std::uint32_t alpha)
{
    return static_cast<std::uint8_t>((colour * 255 + alpha / 2) / alpha);
}

void Argb32Row(const std::uint8_t* row, std::uint32_t width, std::uint8_t* out)
{
    for (std::uint32_t column = 0; column < width; ++column, out += 4)
    {
        const std::uint32_t word = Word(row, column);
        const std::uint32_t alpha = word >> 24;
        const std::uint32_t red = (word >> 16) & 0xFF;
        const std::uint32_t green = (word >> 8) & 0xFF;
        const std::uint32_t blue = word & 0xFF;
        if (alpha == 0)
            std::memset(out, 0, 4);
        else if (alpha == 0xFF)
        {
            out[0] = static_cast<std::uint8_t>(red);
            out[1] = static_cast<std::uint8_t>(green);
            out[2] = static_cast<std::uint8_t>(blue);
            out[3] = 0xFF;
        }
        else
        {
            out[0] = Unpremultiplied(red, alpha);
            out[1] = Unpremultiplied(green, alpha);
            out[2] = Unpremultiplied(blue, alpha);
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    }
}

// The row as the PNG takes it: the packed bytes themselves, or the converted words in the buffer.
const std::uint8_t* PngRow(const VPngRows& rows, std::uint32_t index, std::uint8_t* buffer)
{
    const std::uint8_t* row = rows.data + rows.stride * index;
    switch (rows.layout)
    {
    case VPngLayout::Rgb:
        return row;
    case VPngLayout::Rgb24Words:
        Rgb24Row(row, rows.width, buffer);
        return buffer;
    case VPngLayout::Argb32Words:
        Argb32Row(row, rows.width, buffer);
        return buffer;
    }
    return row;
}

// Only plain values live in this frame, so that a libpng error may jump back over it.
VPngStatus WriteRows(png_structp png, png_infop info, const VPngRows& rows, VPngCompression compression,
                     const VPngSink* sink, std::uint8_t* buffer)
{
    if (setjmp(png_jmpbuf(png)))
        return VPngStatus::WriteError;
    png_set_write_fn(png, const_cast<VPngSink*>(sink), SinkWrite, SinkFlush);
    const int colourType = rows.layout == VPngLayout::Argb32Words ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, rows.width, rows.height, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (compression == VPngCompression::Fast)
    {
        // One filter instead of libpng's trial of all five, and zlib's run-length matching instead of its search
        // for earlier strings: on pages of flat colour with thin lines the up filter leaves rows of zeros, which
        // runs compress about as well as the default does, at a fraction of its time.
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    }
    png_write_info(png, info);
    for (std::uint32_t row = 0; row < rows.height; ++row)
        png_write_row(png, PngRow(rows, row, buffer));
    png_write_end(png, info);
    return VPngStatus::Written;
}
} // namespace

VPngStatus WritePng(const VPngRows& rows, VPngCompression compression, const VPngSink& sink)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (png == nullptr)
        return VPngStatus::NoStruct;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return VPngStatus::NoInfo;
    }
    std::vector<std::uint8_t> buffer(std::size_t{rows.width} * 4);
    const VPngStatus status = WriteRows(png, info, rows, compression, &sink, buffer.data());
    png_destroy_write_struct(&png, &info);
    return status;
}
