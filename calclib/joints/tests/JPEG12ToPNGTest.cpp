// Camera JPEG pictures converted to 8-bit RGB PNG pictures.

#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/tests/AddressSpace.h"
#include "calclib/joints/JPEG12ToPNG.h"
#include "calclib/joints/tests/MakeJpeg12.h"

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

// The packed RGB rows of the PNG picture.
std::vector<std::uint8_t> PngPixels(const VPicture& picture, png_uint_32 width, png_uint_32 height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_NE(png_image_begin_read_from_memory(&image, picture.data.data(), picture.data.size()), 0);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0);
    return pixels;
}

TEST(JPEG12ToPNG, TwelveBitSamplesAreDividedByTwoToThePowerPointEightAndCut)
{
    // Lossless coding keeps every sample, so each byte of the picture shows the mapping of its own sample.
    const std::vector<std::uint16_t> samples = {0, 1, 2, 100, 174, 175, 443, 444, 445, 1000, 2048, 4095};
    const std::vector<std::uint8_t> bytes = {0, 0, 1, 57, 99, 100, 254, 255, 255, 255, 255, 255};
    const auto width = static_cast<std::uint16_t>(samples.size());
    std::vector<std::uint16_t> rgb;
    for (std::uint16_t row = 0; row < 2; ++row)
        for (std::uint16_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb.push_back(row == 0 ? samples[x] : samples[(x + c) % width]);
    const std::vector<std::uint8_t> jpeg = MakeJpeg12(width, 2, 3, rgb);
    VLogCapture log;
    VPicture picture = MakeOldPicture();
    ASSERT_TRUE(JPEG12ToPNG(picture, jpeg, 150, 4000, VDateTime(2025, 5, 14, 9, 30, 0, 0), 1));
    EXPECT_EQ(picture.comment, L"image/png");
    EXPECT_EQ(picture.index, 150);
    const std::vector<std::uint8_t> pixels = PngPixels(picture, width, 2);
    ASSERT_EQ(pixels.size(), rgb.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
    {
        const auto sample = std::find(samples.begin(), samples.end(), rgb[i]) - samples.begin();
        EXPECT_EQ(pixels[i], bytes[static_cast<std::size_t>(sample)]) << "sample " << rgb[i] << " at " << i;
    }
    EXPECT_TRUE(log.Has(LogLevelDebug, L"JPEG12ToPNG: JPEG12 image"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"JPEG12ToPNG: Raw decompressed image W=12; H=2 [72 bytes]"));
}

TEST(JPEG12ToPNG, TwelveBitGreyImageGivesEqualChannels)
{
    std::vector<std::uint16_t> grey;
    for (std::uint16_t i = 0; i < 8 * 4; ++i)
        grey.push_back(static_cast<std::uint16_t>(i * 16));
    VPicture picture = MakeOldPicture();
    ASSERT_TRUE(JPEG12ToPNG(picture, MakeJpeg12(8, 4, 1, grey), 1, 2, VDateTime(), 1));
    const std::vector<std::uint8_t> pixels = PngPixels(picture, 8, 4);
    for (std::size_t p = 0; p < grey.size(); ++p)
    {
        const auto expected = static_cast<std::uint8_t>(std::min(255.0, std::trunc(grey[p] / std::pow(2.0, 0.8))));
        EXPECT_EQ(pixels[p * 3], expected);
        EXPECT_EQ(pixels[p * 3 + 1], expected);
        EXPECT_EQ(pixels[p * 3 + 2], expected);
    }
}

TEST(JPEG12ToPNG, LossyTwelveBitColourImageComesOutAsRgb)
{
    // A flat colour survives lossy coding within a few steps of its mapped bytes 229, 57 and 22.
    const std::vector<std::uint16_t> colour = {400, 100, 40};
    std::vector<std::uint16_t> rgb;
    for (int p = 0; p < 16 * 16; ++p)
        rgb.insert(rgb.end(), colour.begin(), colour.end());
    VPicture picture = MakeOldPicture();
    ASSERT_TRUE(JPEG12ToPNG(picture, MakeJpeg12(16, 16, 3, rgb, VJpegCoding::Lossy), 1, 2, VDateTime(), 1));
    const std::vector<std::uint8_t> pixels = PngPixels(picture, 16, 16);
    const int expected[3] = {229, 57, 22};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        EXPECT_NEAR(pixels[i], expected[i % 3], 3) << i;
}

TEST(JPEG12ToPNG, ATwelveBitImageCutShortStoresNoPicture)
{
    std::vector<std::uint16_t> grey(64 * 64);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<std::uint16_t>((i * 37) % 4096);
    const std::vector<std::uint8_t> jpeg = MakeJpeg12(64, 64, 1, grey);
    const std::vector<std::uint8_t> cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
    VLogCapture log;
    VPicture picture = MakeOldPicture();
    EXPECT_FALSE(JPEG12ToPNG(picture, cut, 150, 4000, VDateTime(), 2));
    EXPECT_EQ(picture, MakeOldPicture());
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("JPEG12ToPNG: Не удалось распаковать 12-битное изображение: ", 0), 0u) << errors[0];
}
} // namespace

namespace
{
// The JPEG with its frame header claiming another size (height and width, high byte first).
std::vector<std::uint8_t> ClaimingSize(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height)
{
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xCF && jpeg[i + 1] != 0xC4 &&
            jpeg[i + 1] != 0xC8 && jpeg[i + 1] != 0xCC)
        {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}
} // namespace

// A few bytes may claim 65535 × 65535 pixels (13 GB of samples): sizes beyond what cameras give are refused.
TEST(JPEG12ToPNG, AClaimedSizeBeyondTheLimitIsRefusedBeforeDecoding)
{
    const std::vector<std::uint8_t> twelve = MakeJpeg12(8, 4, 1, std::vector<std::uint16_t>(32, 100));
    const std::vector<std::uint8_t> eight = MakeJpeg();
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> jpeg;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"12-bit 65535×65535", ClaimingSize(twelve, 65535, 65535),
         "JPEG12ToPNG: Размер изображения 65535×65535 больше допустимого"},
        {"12-bit one row over", ClaimingSize(twelve, 8192, 8193),
         "JPEG12ToPNG: Размер изображения 8192×8193 больше допустимого"},
        {"8-bit 20000×20000", ClaimingSize(eight, 20000, 20000),
         "JPEG12ToPNG: Размер изображения 20000×20000 больше допустимого"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLogCapture log;
        VPicture picture = MakeOldPicture();
        EXPECT_FALSE(JPEG12ToPNG(picture, c.jpeg, 150, 4000, VDateTime(), 2));
        EXPECT_EQ(picture, MakeOldPicture());
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{c.error});
    }
}

namespace
{
// A header of 23 bytes claiming 8192 × 8192 12-bit samples (extended sequential), with nothing coded.
const std::vector<std::uint8_t> CLAIM_8192 = {
    0xFF, 0xD8,                                                                   // start of image
    0xFF, 0xC1, 0x00, 0x0B, 0x0C, 0x20, 0x00, 0x20, 0x00, 0x01, 0x01, 0x11, 0x00, // frame 8192 × 8192
    0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01,                                           // restart interval
    0xFF, 0xD9,                                                                   // end of image
};

// 53 bytes: a lossless 12-bit frame of 2570 × 24074, a Huffman table whose one-bit code is the zero difference and a
// scan of two bytes; the decoder pads the rest of the scan with zero bits, so every claimed sample decodes.
const std::vector<std::uint8_t> CLAIM_2570 = {
    0xFF, 0xD8,                                                                   // start of image
    0xFF, 0xC3, 0x00, 0x0B, 0x0C, 0x5E, 0x0A, 0x0A, 0x0A, 0x01, 0x01, 0x11, 0x00, // frame 2570 × 24074
    0xFF, 0xC4, 0x00, 0x16, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // Huffman table 0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02,             //
    0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x00, 0x00,                   // scan, first predictor
    0x00, 0x00,                                                                   // coded data
    0xFF, 0xD9,                                                                   // end of image
};

// The JPEG with count comments of the greatest length (65,533 bytes each) after its start of image.
std::vector<std::uint8_t> WithComments(std::vector<std::uint8_t> jpeg, int count)
{
    std::vector<std::uint8_t> comment = {0xFF, 0xFE, 0xFF, 0xFF};
    comment.resize(2 + 0xFFFF, 'x');
    for (int i = 0; i < count; ++i)
        jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
    return jpeg;
}

// 196,634 bytes: three comments and a frame of 8192 × 8192 12-bit colour samples, with no scan.
std::vector<std::uint8_t> CommentsWithoutScan()
{
    return WithComments({0xFF, 0xD8,                                                 // start of image
                         0xFF, 0xC1, 0x00, 0x11, 0x0C, 0x20, 0x00, 0x20, 0x00,       // frame 8192 × 8192
                         0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00, // three components
                         0xFF, 0xD9},                                                // end of image
                        3);
}

// A frame of 8192 × 8192 samples of the precision and the components' sampling factors (by default marker 0xC1:
// extended sequential, Huffman coding), one scan of all of them (or of the first ones only) holding coded bytes 0x55
// (no table: the frame is refused before one is needed), and the end of image.
std::vector<std::uint8_t> ClaimWithScan(std::uint8_t precision, const std::vector<std::uint8_t>& sampling,
                                        std::size_t coded, std::uint8_t marker = 0xC1, std::size_t scanned = 0)
{
    const auto frameComponents = static_cast<std::uint8_t>(sampling.size());
    const auto n = static_cast<std::uint8_t>(scanned == 0 ? sampling.size() : scanned);
    std::vector<std::uint8_t> jpeg = {
        0xFF,      0xD8, 0xFF, marker, 0x00, static_cast<std::uint8_t>(8 + 3 * frameComponents),
        precision, 0x20, 0x00, 0x20,   0x00, frameComponents};
    for (std::uint8_t c = 0; c < frameComponents; ++c)
        jpeg.insert(jpeg.end(), {static_cast<std::uint8_t>(c + 1), sampling[c], 0x00});
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0x00, static_cast<std::uint8_t>(6 + 2 * n), n});
    for (std::uint8_t c = 0; c < n; ++c)
        jpeg.insert(jpeg.end(), {static_cast<std::uint8_t>(c + 1), 0x00});
    jpeg.insert(jpeg.end(), {0x00, 0x3F, 0x00});
    jpeg.insert(jpeg.end(), coded, 0x55);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

// A real picture of a few hundred bytes: 16 × 16 lossy 12-bit colour samples.
std::vector<std::uint8_t> SmallColourPicture()
{
    std::vector<std::uint16_t> rgb;
    for (std::uint16_t p = 0; p < 16 * 16; ++p)
        rgb.insert(rgb.end(), {static_cast<std::uint16_t>(p * 16), 100, static_cast<std::uint16_t>(4095 - p * 16)});
    return MakeJpeg12(16, 16, 3, rgb, VJpegCoding::Lossy);
}

} // namespace

// A header of a few bytes may claim tens of megapixels within the fixed bound; the data it brings cannot hold them,
// and the image is refused with no more memory than a small picture takes: in a child process whose address space
// may grow by 4 MB and four times the input only, an allocation of the claimed size would fail (a vector throws,
// the decoder reports it). Comments, however long, are no data: only the scans count.
TEST(JPEG12ToPNG, AClaimedSizeTheDataCannotHoldIsRefusedWithFlatMemory)
{
    std::vector<std::uint16_t> grey(64 * 64);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<std::uint16_t>((i * 37) % 4096);
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> jpeg;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"23-byte header", CLAIM_8192, "JPEG12ToPNG: Размер изображения 8192×8192 больше допустимого"},
        {"53-byte lossless", CLAIM_2570, "JPEG12ToPNG: Размер изображения 2570×24074 больше допустимого"},
        {"64×64 lossless claiming 4096×4096", ClaimingSize(MakeJpeg12(64, 64, 1, grey), 4096, 4096),
         "JPEG12ToPNG: Размер изображения 4096×4096 больше допустимого"},
        {"8-bit 16×8 claiming 4096×4096", ClaimingSize(MakeJpeg(), 4096, 4096),
         "JPEG12ToPNG: Размер изображения 4096×4096 больше допустимого"},
        {"196,634 bytes of comments and a frame, no scan", CommentsWithoutScan(),
         "JPEG12ToPNG: Размер изображения 8192×8192 больше допустимого"},
        {"16×16 lossy colour claiming 8192×8192 behind three comments",
         WithComments(ClaimingSize(SmallColourPicture(), 8192, 8192), 3),
         "JPEG12ToPNG: Размер изображения 8192×8192 больше допустимого"},
        {"8-bit 16×8 claiming 8192×8192 behind three comments", WithComments(ClaimingSize(MakeJpeg(), 8192, 8192), 3),
         "JPEG12ToPNG: Размер изображения 8192×8192 больше допустимого"},
        // Every component counts: the scan holds a bit for each block of the smallest component, not two for each of
        // all.
        {"12-bit Y 4×4, Cb and Cr 1×1, scan of 8,400 bytes", ClaimWithScan(12, {0x44, 0x11, 0x11}, 8400),
         "JPEG12ToPNG: Размер изображения 8192×8192 больше допустимого"},
        {"8-bit 4:2:0, scan of 33,000 bytes", ClaimWithScan(8, {0x22, 0x11, 0x11}, 33000),
         "JPEG12ToPNG: Размер изображения 8192×8192 больше допустимого"},
        // A progressive frame codes the DC of every block of every component.
        {"12-bit progressive 4:4:4, scan of 140,000 bytes", ClaimWithScan(12, {0x11, 0x11, 0x11}, 140000, 0xC2),
         "JPEG12ToPNG: Размер изображения 8192×8192 больше допустимого"},
        // Each component is held to the scans that code it: bytes enough for all three, all of them Y's.
        {"12-bit progressive 4:4:4, scan of 400,000 bytes of Y only",
         ClaimWithScan(12, {0x11, 0x11, 0x11}, 400000, 0xC2, 1),
         "JPEG12ToPNG: Размер изображения 8192×8192 больше допустимого"},
        // The component count is checked before the picture's buffer is taken.
        {"12-bit two components, scan of 600,000 bytes", ClaimWithScan(12, {0x11, 0x11}, 600000),
         "JPEG12ToPNG: Не удалось распаковать изображение: изображение из 2 компонент не поддерживается"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto refused = [&c]
        {
            const rlimit limit{MappedBytes() + (rlim_t{4} << 20) + 4 * c.jpeg.size(), RLIM_INFINITY};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(2);
            VPicture picture;
            std::_Exit(JPEG12ToPNG(picture, c.jpeg, 0, 0, VDateTime(), 1) ? 1 : 0);
        };
        EXPECT_EXIT(refused(), ::testing::ExitedWithCode(0), "");
        VLogCapture log;
        VPicture picture = MakeOldPicture();
        EXPECT_FALSE(JPEG12ToPNG(picture, c.jpeg, 150, 4000, VDateTime(), 2));
        EXPECT_EQ(picture, MakeOldPicture());
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{c.error});
    }
}

// The bound counts what the data of a real image can hold: a flat image, whose blocks take a few bits each and so
// fewer bits than it has pixels, passes.
TEST(JPEG12ToPNG, AFlatImageOfLittleDataStillDecodes)
{
    const std::vector<std::uint8_t> jpeg =
        MakeJpeg12(512, 256, 1, std::vector<std::uint16_t>(512 * 256, 1000), VJpegCoding::Lossy);
    ASSERT_LT(jpeg.size() * 8, std::size_t{512 * 256});
    VPicture picture = MakeOldPicture();
    ASSERT_TRUE(JPEG12ToPNG(picture, jpeg, 1, 2, VDateTime(), 1));
    const std::vector<std::uint8_t> pixels = PngPixels(picture, 512, 256);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[pixels.size() - 1], 255);
}

// A scan that ends before its picture does (a header raised above its data, a scan cut before its end marker)
// would leave the decoder to fill in the rest: no picture is stored and the reason is logged. Comments ahead of the
// frame change nothing of a whole picture.
TEST(JPEG12ToPNG, ATwelveBitScanEndingBeforeItsPictureStoresNoPicture)
{
    std::vector<std::uint16_t> grey(64 * 64);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<std::uint16_t>((i * 37) % 4096);
    std::vector<std::uint8_t> cut = MakeJpeg12(64, 64, 1, grey);
    cut.resize(cut.size() / 2);
    cut.insert(cut.end(), {0xFF, 0xD9});
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> jpeg;
    };
    const std::vector<Case> cases = {
        {"16×16 lossy colour claiming 64×64", ClaimingSize(SmallColourPicture(), 64, 64)},
        {"64×64 lossless grey cut in half, with its end marker", cut},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLogCapture log;
        VPicture picture = MakeOldPicture();
        EXPECT_FALSE(JPEG12ToPNG(picture, c.jpeg, 150, 4000, VDateTime(), 2));
        EXPECT_EQ(picture, MakeOldPicture());
        EXPECT_EQ(log.Texts(LogLevelError),
                  std::vector<std::string>{"JPEG12ToPNG: Не удалось распаковать 12-битное изображение: the image data "
                                           "is damaged or ends before the image"});
    }

    VPicture whole = MakeOldPicture();
    ASSERT_TRUE(JPEG12ToPNG(whole, SmallColourPicture(), 1, 2, VDateTime(), 1));
    VPicture padded = MakeOldPicture();
    ASSERT_TRUE(JPEG12ToPNG(padded, WithComments(SmallColourPicture(), 3), 1, 2, VDateTime(), 1));
    EXPECT_EQ(PngPixels(padded, 16, 16), PngPixels(whole, 16, 16));
}

namespace
{
// A 64 × 64 8-bit 4:2:0 picture of noise, whose scan is some kilobytes.
std::vector<std::uint8_t> NoisyJpeg8()
{
    std::vector<unsigned char> rgb(64 * 64 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>((i * 7919 + i / 3 * 104729) % 251);
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(handle, rgb.data(), 64, 0, 64, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0), 0);
    tjDestroy(handle);
    std::vector<std::uint8_t> jpeg(out, out + size);
    tjFree(out);
    return jpeg;
}
} // namespace

// The 8-bit decoder gets over a scan that ends early with a warning and fills in grey: as on the 12-bit path, no
// picture is stored and the decoder's reason is logged.
TEST(JPEG12ToPNG, AnEightBitScanEndingBeforeItsPictureStoresNoPicture)
{
    const std::vector<std::uint8_t> jpeg = NoisyJpeg8();
    ASSERT_GT(jpeg.size(), 2000u);
    std::vector<std::uint8_t> half(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 2));
    std::vector<std::uint8_t> halfWithEnd = half;
    halfWithEnd.insert(halfWithEnd.end(), {0xFF, 0xD9});
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> jpeg;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"cut after half its scan", half, "JPEG12ToPNG: Premature end of JPEG file"},
        {"cut after half its scan, with its end marker", halfWithEnd,
         "JPEG12ToPNG: Corrupt JPEG data: premature end of data segment"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLogCapture log;
        VPicture picture = MakeOldPicture();
        EXPECT_FALSE(JPEG12ToPNG(picture, c.jpeg, 150, 4000, VDateTime(), 2));
        EXPECT_EQ(picture, MakeOldPicture());
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{c.error});
    }
    VPicture whole = MakeOldPicture();
    EXPECT_TRUE(JPEG12ToPNG(whole, jpeg, 1, 2, VDateTime(), 1));
}

// A 12-bit colour picture of 2048 × 1024 has 12 MiB of 16-bit samples; its 8-bit RGB rows are made in the buffer the
// decoder filled, so that the conversion takes little more than that: in a child process whose address space may grow
// by 18 MiB a second copy of the samples (or a further 6 MiB of rows) would not fit.
TEST(JPEG12ToPNG, ATwelveBitPictureIsConvertedInTheBufferOfItsSamples)
{
    std::vector<std::uint16_t> rgb;
    rgb.reserve(2048 * 1024 * 3);
    for (int p = 0; p < 2048 * 1024; ++p)
        rgb.insert(rgb.end(), {400, 100, 40});
    const std::vector<std::uint8_t> jpeg = MakeJpeg12(2048, 1024, 3, rgb, VJpegCoding::Lossy);
    rgb = {};
    const auto converted = [&jpeg]
    {
        const rlimit limit{MappedBytes() + (rlim_t{18} << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(2);
        VPicture picture;
        std::_Exit(JPEG12ToPNG(picture, jpeg, 0, 0, VDateTime(), 1) ? 0 : 1);
    };
    EXPECT_EXIT(converted(), ::testing::ExitedWithCode(0), "");
}
