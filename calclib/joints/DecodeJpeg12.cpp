#include "calclib/joints/DecodeJpeg12.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmjpeg/djcparam.h>
#include <dcmtk/dcmjpeg/djdijg12.h>
#include <dcmtk/dcmjpeg/djutils.h>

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
} // namespace

bool DecodeJpeg12(const std::vector<std::uint8_t>& jpeg, const VJpegFrame& frame, std::vector<std::uint16_t>& rgb,
                  std::string& error)
{
    if (frame.components != 1 && frame.components != 3)
    {
        error = std::to_string(frame.components) + " components";
        return false;
    }
    const std::size_t pixels = static_cast<std::size_t>(frame.width) * frame.height;
    std::vector<Uint16> samples(pixels * static_cast<std::size_t>(frame.components), 0);
    const std::size_t bytes = samples.size() * sizeof(Uint16);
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
                                reinterpret_cast<Uint8*>(samples.data()), static_cast<Uint32>(bytes), OFFalse);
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
    rgb.assign(pixels * 3, 0);
    for (std::size_t p = 0; p < pixels; ++p)
        for (std::size_t c = 0; c < 3; ++c)
            rgb[p * 3 + c] = frame.components == 1 ? samples[p] : samples[p * 3 + c];
    return true;
}
