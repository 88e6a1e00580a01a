// Camera JPEG pictures converted to 8-bit RGB PNG pictures.

#include <gtest/gtest.h>

#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/joints/JPEG12ToPNG.h"

namespace
{
constexpr int WIDTH = 16;
constexpr int HEIGHT = 8;

// A JPEG made by libjpeg-turbo: the left half red, the right half blue.
std::vector<std::uint8_t> MakeJpeg()
{
    std::vector<unsigned char> rgb(WIDTH * HEIGHT * 3, 0);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            rgb[(y * WIDTH + x) * 3 + (x < WIDTH / 2 ? 0 : 2)] = 255;
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(handle, rgb.data(), WIDTH, 0, HEIGHT, TJPF_RGB, &out, &size, TJSAMP_444, 95, 0);
    tjDestroy(handle);
    EXPECT_EQ(result, 0);
    std::vector<std::uint8_t> jpeg(out, out + size);
    tjFree(out);
    return jpeg;
}

// The packed RGB rows that libjpeg-turbo decodes from the JPEG.
std::vector<std::uint8_t> Decode(std::vector<std::uint8_t> jpeg)
{
    std::vector<std::uint8_t> rgb(WIDTH * HEIGHT * 3, 0);
    tjhandle handle = tjInitDecompress();
    EXPECT_EQ(tjDecompress2(handle, jpeg.data(), jpeg.size(), rgb.data(), WIDTH, 0, HEIGHT, TJPF_RGB, 0), 0);
    tjDestroy(handle);
    return rgb;
}

VPicture MakeOldPicture()
{
    VPicture picture;
    picture.index = 7;
    picture.type = 1;
    picture.data = {1, 2, 3};
    picture.comment = L"image/jpeg";
    return picture;
}

// The position of the first frame header's precision byte.
std::size_t PrecisionOffset(const std::vector<std::uint8_t>& jpeg)
{
    for (std::size_t i = 2; i + 4 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
            return i + 4;
    ADD_FAILURE() << "no frame header";
    return 0;
}

TEST(JPEG12ToPNG, EightBitImageBecomesAnRgbPngOfTheSameSamples)
{
    VLogCapture log;
    const std::vector<std::uint8_t> jpeg = MakeJpeg();
    VPicture picture = MakeOldPicture();
    const VDateTime time(2025, 5, 14, 9, 30, 0, 0);
    ASSERT_TRUE(JPEG12ToPNG(picture, jpeg, 150, 4000, time, 2));
    EXPECT_EQ(picture.index, 150);
    EXPECT_EQ(picture.dpp, 4000u);
    EXPECT_EQ(picture.type, 2);
    EXPECT_EQ(picture.comment, L"image/png");
    EXPECT_EQ(picture.time.FormatDot(VTimeKind::Seconds), time.FormatDot(VTimeKind::Seconds));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, picture.data.data(), picture.data.size()), 0);
    EXPECT_EQ(image.width, static_cast<png_uint_32>(WIDTH));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(HEIGHT));
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(pixels, Decode(jpeg));
    EXPECT_GT(pixels[(4 * WIDTH + 2) * 3], 240);
    EXPECT_GT(pixels[(4 * WIDTH + 13) * 3 + 2], 240);
    EXPECT_LT(pixels[(4 * WIDTH + 13) * 3], 15);

    EXPECT_TRUE(log.Has(LogLevelDebug, L"JPEG12ToPNG: JPEG8 image"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"JPEG12ToPNG: Raw decompressed image W=16; H=8 [384 bytes]"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"JPEG12ToPNG: PNG image " + std::to_wstring(picture.data.size()) + L" bytes"));
}

TEST(JPEG12ToPNG, DataWithoutAReadableHeaderLeavesThePicture)
{
    const std::vector<std::uint8_t> jpeg = MakeJpeg();
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {'P', 'N', 'G', 0, 1, 2, 3, 4},
        std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 20), // cut before the frame header
    };
    for (const std::vector<std::uint8_t>& input : inputs)
    {
        VLogCapture log;
        VPicture picture = MakeOldPicture();
        EXPECT_FALSE(JPEG12ToPNG(picture, input, 150, 4000, VDateTime(), 2));
        EXPECT_EQ(picture, MakeOldPicture());
        EXPECT_TRUE(log.Has(LogLevelError, L"JPEG12ToPNG: Not a JPEG image")) << input.size();
    }
}

TEST(JPEG12ToPNG, TwelveBitImageIsRefusedByThisBuild)
{
    std::vector<std::uint8_t> jpeg = MakeJpeg();
    jpeg[PrecisionOffset(jpeg)] = 12;
    VLogCapture log;
    VPicture picture = MakeOldPicture();
    EXPECT_FALSE(JPEG12ToPNG(picture, jpeg, 150, 4000, VDateTime(), 2));
    EXPECT_EQ(picture, MakeOldPicture());
    EXPECT_TRUE(log.Has(LogLevelDebug, L"JPEG12ToPNG: JPEG12 image"));
    EXPECT_TRUE(log.Has(
        LogLevelError, L"JPEG12ToPNG: 12-битные отсчеты JPEG не поддерживаются библиотекой libjpeg-turbo этой сборки"));
}
} // namespace
