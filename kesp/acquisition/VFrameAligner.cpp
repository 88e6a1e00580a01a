#include "kesp/acquisition/VFrameAligner.h"

#include <cmath>

#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VMeasureCollector.h"

namespace
{

constexpr std::size_t FrameSize = MeasurementFrameSize;

std::uint16_t Word(const std::uint8_t* frame)
{
    return le::U16(frame + InmFrame::Version);
}

bool PlausibleValue(double x)
{
    return std::isfinite(x) && std::fabs(x) <= VMeasureCollector::CoordinateLimit;
}

bool Plausible(const std::uint8_t* frame)
{
    return PlausibleValue(le::F64(frame + InmFrame::AbsCoord)) && PlausibleValue(le::F64(frame + InmFrame::WayPassed));
}

} // namespace

void VFrameAligner::Append(const std::uint8_t* data, std::size_t size)
{
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
    start = 0;
    bytes.insert(bytes.end(), data, data + size);
}

const std::uint8_t* VFrameAligner::Take()
{
    const std::uint8_t* frame = bytes.data() + start;
    start += FrameSize;
    return frame;
}

const std::uint8_t* VFrameAligner::Next()
{
    while (Available() >= FrameSize)
    {
        const std::uint8_t* frame = bytes.data() + start;
        const std::uint16_t own = Word(frame);
        if (!word)
            word = own;
        if (own == *word)
            return Take();
        if (Available() < 2 * FrameSize)
            return nullptr;
        const std::uint8_t* after = frame + FrameSize;
        if (Word(after) == *word)
            return Take();
        if (Word(after) == own && Plausible(frame) && Plausible(after))
        {
            word = own;
            return Take();
        }
        if (!Realign())
            return nullptr;
    }
    return nullptr;
}

bool VFrameAligner::Realign()
{
    const std::size_t last = Available() - 2 * FrameSize;
    for (std::size_t k = 1; k <= last; ++k)
    {
        const std::uint8_t* frame = bytes.data() + start + k;
        const std::uint8_t* after = frame + FrameSize;
        if (Word(frame) == *word && Word(after) == *word && Plausible(frame) && Plausible(after))
        {
            start += k;
            skipped += k;
            return true;
        }
    }
    // The bytes from here on may still hold the start of the next boundary.
    start += last + 1;
    skipped += last + 1;
    return false;
}

std::uint64_t VFrameAligner::TakeSkipped()
{
    const std::uint64_t n = skipped;
    skipped = 0;
    return n;
}

void VFrameAligner::Reset()
{
    bytes.clear();
    start = 0;
    word.reset();
}
