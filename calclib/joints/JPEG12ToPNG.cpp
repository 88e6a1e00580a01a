#include "calclib/joints/JPEG12ToPNG.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <turbojpeg.h>

#include "baselib/image/PngWriter.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "calclib/joints/DecodeJpeg12.h"
#include "calclib/params/SharedConstants.h"

namespace
{
// Every line of the conversion names it.
const std::wstring LogPrefix = L"JPEG12ToPNG: ";

// The frame header of the segment at i: precision, height and width (16 bits each, high byte first), the number of
// components and each component's identifier, sampling factors (4 bits each) and table; precision 0 when the
// segment is cut or a sampling factor is outside 1 to 4.
VJpegFrame FrameOf(const std::vector<std::uint8_t>& jpeg, std::size_t i, std::size_t length)
{
    if (length < 8 || i + 10 > jpeg.size())
        return {};
    const std::uint8_t* f = &jpeg[i + 4];
    VJpegFrame frame;
    frame.precision = f[0];
    frame.width = (std::uint32_t{f[3]} << 8) | f[4];
    frame.height = (std::uint32_t{f[1]} << 8) | f[2];
    frame.components = f[5];
    frame.marker = jpeg[i + 1];
    const std::size_t end = i + 10 + 3 * std::size_t{f[5]};
    if (length < 6 + 3 * std::size_t{f[5]} || end > jpeg.size())
        return {};
    for (std::size_t c = i + 10; c < end; c += 3)
    {
        const std::uint32_t h = jpeg[c + 1] >> 4;
        const std::uint32_t v = jpeg[c + 1] & 0x0F;
        if (h < 1 || h > 4 || v < 1 || v > 4)
            return {};
        frame.sampling.emplace_back(h, v);
        frame.identifiers.push_back(jpeg[c]);
    }
    return frame;
}

// The frame header of a JPEG and the bytes its scans code.
struct VJpegLayout
{
    VJpegFrame frame;
    // The entropy-coded bytes after every start of scan, without stuffing, fill bytes and restart markers.
    std::uint64_t coded = 0;
    // The same bytes of the scans that code each component (a scan of several components counts for each of them),
    // by the component's identifier.
    std::map<std::uint8_t, std::uint64_t> codedOf;
};

// The identifiers of the components a start-of-scan segment at i names; none when the segment is cut.
std::vector<std::uint8_t> ScanComponents(const std::vector<std::uint8_t>& jpeg, std::size_t i, std::size_t length)
{
    if (length < 3 || i + 5 > jpeg.size())
        return {};
    const std::size_t count = jpeg[i + 4];
    if (length < 3 + 2 * count || i + 5 + 2 * count > jpeg.size())
        return {};
    std::vector<std::uint8_t> components;
    for (std::size_t k = 0; k < count; ++k)
        components.push_back(jpeg[i + 5 + 2 * k]);
    return components;
}

// Counts the entropy-coded bytes from i on into coded; the position of the marker that ends them.
std::size_t SkipCodedData(const std::vector<std::uint8_t>& jpeg, std::size_t i, std::uint64_t& coded)
{
    const std::size_t n = jpeg.size();
    while (i < n)
    {
        if (jpeg[i] != 0xFF)
        {
            ++coded;
            ++i;
            continue;
        }
        if (i + 1 >= n)
            return n;
        const std::uint8_t next = jpeg[i + 1];
        if (next == 0x00)
        {
            ++coded; // a data byte 0xFF, stuffed
            i += 2;
        }
        else if (next == 0xFF)
            ++i; // fill byte before a marker
        else if (next >= 0xD0 && next <= 0xD7)
            i += 2; // restart marker
        else
            return i;
    }
    return n;
}

// Walks the marker segments from the start of image: the first frame header (SOF0 to SOF15 but DHT, JPG and DAC)
// and the bytes of the scans after it; precision 0 when the stream is not a JPEG or has no frame header before its
// first scan or its end.
VJpegLayout ReadLayout(const std::vector<std::uint8_t>& jpeg)
{
    VJpegLayout layout;
    const std::size_t n = jpeg.size();
    if (n < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return layout;
    bool framed = false;
    std::size_t i = 2;
    while (i + 2 <= n && jpeg[i] == 0xFF)
    {
        const std::uint8_t marker = jpeg[i + 1];
        if (marker == 0xFF)
        {
            ++i; // fill byte
            continue;
        }
        if (marker == 0xD9 || (marker == 0xDA && !framed))
            break; // end of image, or scan data before any frame header
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            i += 2; // a marker without a segment
            continue;
        }
        if (i + 4 > n)
            break;
        const std::size_t length = (std::size_t{jpeg[i + 2]} << 8) | jpeg[i + 3];
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader && !framed)
        {
            layout.frame = FrameOf(jpeg, i, length);
            if (layout.frame.precision == 0)
                return layout;
            framed = true;
        }
        if (length < 2)
            break;
        const std::vector<std::uint8_t> scanned =
            marker == 0xDA ? ScanComponents(jpeg, i, length) : std::vector<std::uint8_t>();
        i += 2 + length;
        if (marker == 0xDA)
        {
            std::uint64_t coded = 0;
            i = SkipCodedData(jpeg, i, coded);
            layout.coded += coded;
            for (const std::uint8_t component : scanned)
                layout.codedOf[component] += coded;
        }
    }
    return layout;
}

std::uint64_t DivideUp(std::uint64_t value, std::uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// The greatest horizontal and vertical sampling factors of the frame's components.
std::pair<std::uint32_t, std::uint32_t> GreatestSampling(const VJpegFrame& frame)
{
    std::pair<std::uint32_t, std::uint32_t> greatest{1, 1};
    for (const auto& [h, v] : frame.sampling)
    {
        greatest.first = std::max(greatest.first, h);
        greatest.second = std::max(greatest.second, v);
    }
    return greatest;
}

// Whether the image holds more coded units than its scans' entropy-coded bytes have bits for. Each unit of a
// component (an 8 × 8 block of a DCT image, a sample of a lossless one) takes one Huffman code at least in the scans
// of its component, and every component is coded: a sequential block takes two codes at least (its DC difference
// and an end of block or AC coefficients), a progressive one its DC code in the first DC scan (the AC scans may pass
// over thousands of blocks with one run), a lossless sample its difference. The units of every component together
// are held to the bits of all scans, and each component's to the bits of the scans that name it, so that an image
// whose scans code one component only cannot claim the others. An image claiming more units than that is refused
// before its samples are allocated, so that what a decoder allocates and works on grows with the data of each
// component, not with the claim. Only the scans count: comments, tables and other segments code no unit, however
// long they are. Arithmetic coding packs thousands of units into a bit; of those images only the 8-bit ones decode,
// under the fixed bound alone.
bool ClaimsMoreThanItsData(const VJpegFrame& frame, const VJpegLayout& layout)
{
    const bool arithmetic = frame.marker >= 0xC9 && frame.marker != 0xCC;
    if ((arithmetic && frame.precision == 8) || frame.sampling.empty())
        return false;
    const bool lossless = (frame.marker & 0x03) == 0x03;
    const bool progressive = (frame.marker & 0x03) == 0x02;
    const std::uint64_t unit = lossless ? 1 : 8;
    const std::uint64_t bitsPerUnit = lossless || progressive || arithmetic ? 1 : 2;
    const auto [hMax, vMax] = GreatestSampling(frame);
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < frame.sampling.size(); ++k)
    {
        const auto [h, v] = frame.sampling[k];
        const std::uint64_t own = bitsPerUnit * DivideUp(DivideUp(std::uint64_t{frame.width} * h, hMax), unit) *
                                  DivideUp(DivideUp(std::uint64_t{frame.height} * v, vMax), unit);
        const auto coded = layout.codedOf.find(frame.identifiers[k]);
        if (own > 8 * (coded == layout.codedOf.end() ? 0 : coded->second))
            return true;
        bits += own;
    }
    return bits > 8 * layout.coded;
}

// Why the decoders cannot take the frame, checked before its samples are allocated; empty when they can. Both
// convert grey and colour (three components) images only, and both need each component's sampling factors to divide
// the greatest ones (no fractional upsampling).
std::wstring UnsupportedFrame(const VJpegFrame& frame)
{
    if (frame.components != 1 && frame.components != 3)
        return L"изображение из " + std::to_wstring(frame.components) + L" компонент не поддерживается";
    const auto [hMax, vMax] = GreatestSampling(frame);
    for (const auto& [h, v] : frame.sampling)
        if (hMax % h != 0 || vMax % v != 0)
            return L"дробное прореживание компонент не поддерживается";
    return {};
}

// A 12-bit sample as a byte: divided by 2^0.8 and cut to 255, so that samples from 444 up are white.
std::uint8_t TwelveBitToByte(std::uint16_t sample)
{
    static const double divisor = std::pow(2.0, 0.8);
    return static_cast<std::uint8_t>(std::min(255.0, std::trunc(sample / divisor)));
}

struct VDecompressorDeleter
{
    void operator()(void* handle) const { tjDestroy(handle); }
};

struct VFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

bool JPEG12ToPNG(VPicture& picture, const std::vector<std::uint8_t>& jpeg, std::int32_t index, std::uint32_t dpp,
                 const VDateTime& time, std::int32_t type)
{
    std::vector<unsigned char> source(jpeg.begin(), jpeg.end());
    const std::unique_ptr<void, VDecompressorDeleter> handle(tjInitDecompress());
    if (!handle)
    {
        WriteLog(LogLevelError, LogPrefix + Utf8ToWString(tjGetErrorStr2(nullptr)));
        return false;
    }
    const VJpegLayout layout = ReadLayout(jpeg);
    const VJpegFrame& frame = layout.frame;
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (frame.precision == 12)
    {
        width = static_cast<int>(frame.width);
        height = static_cast<int>(frame.height);
    }
    else if (frame.precision != 8 ||
             tjDecompressHeader3(handle.get(), source.data(), static_cast<unsigned long>(source.size()), &width,
                                 &height, &subsampling, &colorspace) != 0)
        width = 0;
    if (width <= 0 || height <= 0)
    {
        WriteLog(LogLevelError, LogPrefix + L"Not a JPEG image");
        return false;
    }
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    // The header's size is the data's word: refused before anything of that size is allocated.
    if (std::uint64_t{w} * h > MaxJpegPixels || ClaimsMoreThanItsData(frame, layout))
    {
        WriteLog(LogLevelError, LogPrefix + L"Размер изображения " + std::to_wstring(w) + L"×" + std::to_wstring(h) +
                                    L" больше допустимого");
        return false;
    }
    if (const std::wstring unsupported = UnsupportedFrame(frame); !unsupported.empty())
    {
        WriteLog(LogLevelError, LogPrefix + L"Не удалось распаковать изображение: " + unsupported);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(w) * h * 3;
    VJpegPixels pixels(std::size_t{w} * h, frame.precision == 12 ? frame.components : 0);
    if (frame.precision == 12)
    {
        WriteLog(LogLevelDebug, LogPrefix + L"JPEG12 image");
        std::string error;
        if (!DecodeJpeg12(jpeg, frame, TwelveBitToByte, pixels, error))
        {
            WriteLog(LogLevelError,
                     LogPrefix + L"Не удалось распаковать 12-битное изображение: " + Utf8ToWString(error));
            return false;
        }
    }
    else
    {
        WriteLog(LogLevelDebug, LogPrefix + L"JPEG8 image");
        // A warning (a scan ending early, a bad code) spoils the image as on the 12-bit path; a progressive stream
        // of more scans than a real picture has would keep the decoder busy without end.
        if (tjDecompress2(handle.get(), source.data(), static_cast<unsigned long>(source.size()), pixels.Rgb(), width,
                          0, height, TJPF_RGB, TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        {
            WriteLog(LogLevelError, LogPrefix + Utf8ToWString(tjGetErrorStr2(handle.get())));
            return false;
        }
    }
    WriteLog(LogLevelDebug, LogPrefix + L"Raw decompressed image W=" + std::to_wstring(w) + L"; H=" +
                                std::to_wstring(h) + L" [" + std::to_wstring(size) + L" bytes]");

    const std::unique_ptr<std::FILE, VFileCloser> file(std::tmpfile());
    if (!file)
    {
        WriteLog(LogLevelError, LogPrefix + L"Не доступен временный файл");
        return false;
    }
    // The pictures are kept in the ride file, so they take the smaller files of the default compression.
    const VPngRows rows{w, h, std::size_t{w} * 3, pixels.Rgb(), VPngLayout::Rgb};
    const VPngStatus status = WritePng(rows, VPngCompression::Default,
                                       [&file](const std::uint8_t* bytes, std::size_t size)
                                       { return std::fwrite(bytes, 1, size, file.get()) == size; });
    switch (status)
    {
    case VPngStatus::NoStruct:
        WriteLog(LogLevelError, LogPrefix + L"Не удалось создать png_struct");
        return false;
    case VPngStatus::NoInfo:
        WriteLog(LogLevelError, LogPrefix + L"Не удалось создать png_info");
        return false;
    case VPngStatus::WriteError:
        WriteLog(LogLevelError, LogPrefix + L"Не удалось установить setjmp");
        return false;
    case VPngStatus::Written:
        break;
    }
    std::fflush(file.get());
    std::fseek(file.get(), 0, SEEK_END);
    const long length = std::ftell(file.get());
    if (length <= 0)
    {
        WriteLog(LogLevelError, LogPrefix + L"empty data");
        return false;
    }
    WriteLog(LogLevelDebug, LogPrefix + L"PNG image " + std::to_wstring(length) + L" bytes");
    std::vector<std::uint8_t> png(static_cast<std::size_t>(length));
    std::rewind(file.get());
    if (std::fread(png.data(), 1, png.size(), file.get()) < png.size())
    {
        WriteLog(LogLevelError, LogPrefix + L"Ошибка чтения файла PNG");
        return false;
    }
    picture.data = std::move(png);
    picture.type = type;
    picture.comment = MIME_PNG;
    picture.index = index;
    picture.dpp = dpp;
    picture.time = time;
    return true;
}
