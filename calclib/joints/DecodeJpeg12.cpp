#include "calclib/joints/DecodeJpeg12.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdijg12.h>
#include <dcmtk/dcmjpeg/djutils.h>

#include <algorithm>
#include <limits>

namespace
{
// The library goes on over damaged data with a warning, filling in what is missing: a scan that ends before the
// image, a bad code, a marker where data should be. Here a warning spoils the image.
class VStrictDecoder : public DJDecompressIJG12Bit
{
public:
    using DJDecompressIJG12Bit::DJDecompressIJG12Bit;

    // Level -1 is a warning; the others are trace messages.
    void emitMessage(int level) const override
    {
        if (level < 0)
            warned = true;
    }

    bool Warned() const { return warned; }

private:
    mutable bool warned = false;
};

// Maps the samples to RGB bytes in the buffer they fill. A colour pixel's three bytes go below its samples, over
// samples already read, so the pixels go forward; a grey pixel's three bytes lie beyond its sample, over samples
// not yet read only when taken from the end, so those go backward.
void SamplesToRgb(VJpegPixels& pixels, std::size_t count, int components, std::uint8_t (*toByte)(std::uint16_t))
{
    const std::uint16_t* samples = pixels.Samples();
    std::uint8_t* rgb = pixels.Rgb();
    if (components == 3)
        for (std::size_t p = 0; p < count; ++p)
        {
            const std::uint16_t red = samples[p * 3];
            const std::uint16_t green = samples[p * 3 + 1];
            const std::uint16_t blue = samples[p * 3 + 2];
            rgb[p * 3] = toByte(red);
            rgb[p * 3 + 1] = toByte(green);
            rgb[p * 3 + 2] = toByte(blue);
        }
    else
        for (std::size_t p = count; p-- > 0;)
        {
            const std::uint8_t grey = toByte(samples[p]);
            rgb[p * 3] = rgb[p * 3 + 1] = rgb[p * 3 + 2] = grey;
        }
}
} // namespace

VJpegPixels::VJpegPixels(std::size_t pixels, int sampleComponents)
    : words(std::make_unique_for_overwrite<std::uint16_t[]>(
          std::max(pixels * static_cast<std::size_t>(sampleComponents), (pixels * 3 + 1) / 2)))
{
}

bool DecodeJpeg12(const std::vector<std::uint8_t>& jpeg, const VJpegFrame& frame, std::uint8_t (*toByte)(std::uint16_t),
                  VJpegPixels& pixels, std::string& error)
{
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    const std::size_t bytes = count * static_cast<std::size_t>(frame.components) * sizeof(Uint16);
    if (jpeg.size() > std::numeric_limits<Uint32>::max() || bytes > std::numeric_limits<Uint32>::max())
    {
        error = "image too large";
        return false;
    }
    // Lossy colour images are coded as YCbCr and come out as RGB; lossless ones keep the samples they were coded with.
    const DJCodecParameter parameters(ECC_lossyRGB, EDC_lossyOnly, EUC_never, EPC_colorByPixel);
    VStrictDecoder decoder(parameters, OFFalse);
    OFCondition status = decoder.init();
    std::vector<Uint8> source(jpeg.begin(), jpeg.end());
    if (status.good())
        status = decoder.decode(source.data(), static_cast<Uint32>(source.size()),
                                reinterpret_cast<Uint8*>(pixels.Samples()), static_cast<Uint32>(bytes), OFFalse);
    if (status.bad() || status == EJ_Suspension)
    {
        error = status == EJ_Suspension ? "the image data ends before the image" : status.text();
        return false;
    }
    if (decoder.Warned())
    {
        error = "the image data is damaged or ends before the image";
        return false;
    }
    SamplesToRgb(pixels, count, frame.components, toByte);
    return true;
}
