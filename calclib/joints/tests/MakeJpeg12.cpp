/*
 * Encodes samples in memory with DCMTK's 12-bit encoder and returns the JPEG bytes, for tests that
 * need such an image.
 */
#include "calclib/joints/tests/MakeJpeg12.h"

#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djeijg12.h>

std::vector<std::uint8_t> MakeJpeg12(std::uint16_t width, std::uint16_t height, std::uint16_t components,
                                     std::vector<std::uint16_t> samples, VJpegCoding coding)
{
    const bool lossless = coding == VJpegCoding::Lossless;
    // A conversion to YCbCr rounds the samples, so the lossless coding stays in RGB to give them
    // back exactly.
    const DJCodecParameter parameters(lossless ? ECC_lossyRGB : ECC_lossyYCbCr, EDC_always, EUC_never,
                                      EPC_colorByPixel);
    // Lossless: prediction by the left neighbour, no point transform.
    DJCompressIJG12Bit encoder = lossless ? DJCompressIJG12Bit(parameters, EJM_lossless, 1, 0)
                                          : DJCompressIJG12Bit(parameters, EJM_sequential, Uint8{95});
    // A failed encode is reported without leaving the function; if these values are then
    // unchanged, the result is an empty vector.
    Uint8* out = nullptr;
    Uint32 length = 0;
    const OFCondition status = encoder.encode(width, height, components == 1 ? EPI_Monochrome2 : EPI_RGB, components,
                                              samples.data(), out, length);
    EXPECT_TRUE(status.good()) << status.text();
    std::vector<std::uint8_t> jpeg(out, out + length);
    delete[] out;
    return jpeg;
}
