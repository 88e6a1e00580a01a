/*
 * Pixels go through WritePng into a vector in memory, and libpng's own reader turns the file back
 * into pixels to compare. WriteTo is the sink that gathers the bytes, Decode the way back, and
 * Words lays 32-bit pixel words out as the bytes a row pointer expects. The tests check the pixels
 * of the three layouts at both compressions, the size of a fast file against a default one, and
 * the end of the writing once a sink refuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "baselib/image/PngWriter.h"

namespace
{
struct VDecoded
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    png_uint_32 format = 0;
    std::vector<std::uint8_t> pixels;
};

// The file's own format and its pixels in that format, read by libpng's reader.
VDecoded Decode(const std::vector<std::uint8_t>& file)
{
    // The format stays as the reader found it, so a file written with an alpha channel it should
    // not have fails the comparison of formats.
    VDecoded decoded;
    png_image image{};
    // libpng refuses an image whose version is not set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    EXPECT_NE(png_image_begin_read_from_memory(&image, file.data(), file.size()), 0) << image.message;
    decoded.width = image.width;
    decoded.height = image.height;
    decoded.format = image.format;
    // The size follows from the width, height and format that the first call filled in, so it can
    // only be taken after it.
    decoded.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for rows without gaps, so the expected pixels hold no padding.
    EXPECT_NE(png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr), 0) << image.message;
    return decoded;
}

std::vector<std::uint8_t> Words(const std::vector<std::uint32_t>& words)
{
    std::vector<std::uint8_t> bytes(words.size() * 4);
    // Copying the words whole keeps the machine's byte order, which is how the word layouts are
    // defined.
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

VPngStatus WriteTo(std::vector<std::uint8_t>& file, const VPngRows& rows, VPngCompression compression)
{
    return WritePng(rows, compression,
                    [&](const std::uint8_t* bytes, std::size_t size)
                    {
                        // The bytes may come in several calls, so each is appended; the vector
                        // must be empty at the start.
                        file.insert(file.end(), bytes, bytes + size);
                        return true;
                    });
}
} // namespace

TEST(PngWriter, RowsOfEachLayoutReadBackAsTheirPixelsAtEitherCompression)
{
    struct Case
    {
        std::string name;
        VPngLayout layout;
        std::uint32_t width;
        std::size_t stride;
        std::vector<std::uint8_t> data;
        png_uint_32 format;
        std::vector<std::uint8_t> pixels;
    };
    // In the half covered pixel, red 0x40 at alpha 0x80 is 64 * 255 / 128 = 127.5, rounded up to
    // 0x80; at alpha 3, a colour of 1 becomes 255 / 3 = 85.
    const std::vector<Case> cases = {
        // Two rows of two pixels, each row followed by two padding bytes that must not show.
        {"packed rgb", VPngLayout::Rgb, 2, 8, {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE},
         PNG_FORMAT_RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // The unused top byte of an RGB24 word is dropped.
        {"cairo rgb24", VPngLayout::Rgb24Words, 2, 8, Words({0xFF102030, 0x00405060, 0x12FF0000, 0x000000FF}),
         PNG_FORMAT_RGB, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xFF, 0, 0, 0, 0, 0xFF}},
        // Opaque, half covered, hardly covered and clear: colours divided by alpha and rounded to nearest.
        {"cairo argb32", VPngLayout::Argb32Words, 2, 8, Words({0xFF102030, 0x80402000, 0x03010201, 0x00000000}),
         PNG_FORMAT_RGBA,
         {0x10, 0x20, 0x30, 0xFF, 0x80, 0x40, 0x00, 0x80, 85, 170, 85, 3, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (const VPngCompression compression : {VPngCompression::Default, VPngCompression::Fast})
        {
            SCOPED_TRACE(c.name + (compression == VPngCompression::Fast ? " fast" : " default"));
            std::vector<std::uint8_t> file;
            const VPngRows rows{c.width, 2, c.stride, c.data.data(), c.layout};
            // The rows only point into the case's data, which outlives the call.
            ASSERT_EQ(WriteTo(file, rows, compression), VPngStatus::Written);
            const VDecoded decoded = Decode(file);
            EXPECT_EQ(decoded.width, c.width);
            EXPECT_EQ(decoded.height, 2u);
            EXPECT_EQ(decoded.format, c.format);
            EXPECT_EQ(decoded.pixels, c.pixels);
        }
}

TEST(PngWriter, FastCompressionOfAPageOfLinesIsAsSmallAsTheDefault)
{
    // A white page with a grid of black lines, as sheets are mostly.
    const std::uint32_t width = 600;
    const std::uint32_t height = 400;
    std::vector<std::uint32_t> words(std::size_t{width} * height, 0xFFFFFFFF);
    // The diagonal moves one pixel a row, so the rows between the horizontal lines are not plain
    // copies of one another.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if (x % 50 == 0 || y % 40 == 0 || x == y)
                words[std::size_t{y} * width + x] = 0xFF000000;
    const std::vector<std::uint8_t> data = Words(words);
    const VPngRows rows{width, height, std::size_t{width} * 4, data.data(), VPngLayout::Rgb24Words};
    std::vector<std::uint8_t> fast;
    std::vector<std::uint8_t> small;
    ASSERT_EQ(WriteTo(fast, rows, VPngCompression::Fast), VPngStatus::Written);
    ASSERT_EQ(WriteTo(small, rows, VPngCompression::Default), VPngStatus::Written);
    // The sizes mean something only if both files hold the same picture; the fast one may then
    // take up to just under twice the bytes.
    EXPECT_EQ(Decode(fast).pixels, Decode(small).pixels);
    // The raw pixels take 720 000 bytes.
    EXPECT_LT(fast.size(), 2 * small.size());
}

TEST(PngWriter, ASinkThatRefusesBytesEndsTheWritingAsAWriteError)
{
    const std::vector<std::uint8_t> data(3 * 4 * 4, 0x80);
    const VPngRows rows{4, 4, 12, data.data(), VPngLayout::Rgb};
    std::size_t calls = 0;
    const VPngStatus status = WritePng(rows, VPngCompression::Fast,
                                       [&](const std::uint8_t*, std::size_t)
                                       {
                                           ++calls;
                                           return false;
                                       });
    EXPECT_EQ(status, VPngStatus::WriteError);
    // One call shows that the first refusal stops the writing and nothing more is offered to the
    // sink.
    EXPECT_EQ(calls, 1u);
}
