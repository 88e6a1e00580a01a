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

bool Known(std::uint16_t word)
{
    return (word & 0x7FFFu) <= VFrameAligner::NewestVersion;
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
    last = VPlace{le::F64(frame + InmFrame::AbsCoord), le::F64(frame + InmFrame::WayPassed)};
    return frame;
}

bool VFrameAligner::Continues(const std::uint8_t* frame, std::size_t k) const
{
    if (!last)
        return true;
    const double reach = static_cast<double>(k + 1) * FrameReach;
    const double path = le::F64(frame + InmFrame::WayPassed) - last->path;
    return path >= 0 && path <= reach && std::fabs(le::F64(frame + InmFrame::AbsCoord) - last->coord) <= reach;
}

bool VFrameAligner::Confirms(std::size_t offset, std::uint16_t candidate, bool continuing) const
{
    if (!Known(candidate))
        return false;
    for (std::size_t k = 0; k < ConfirmingFrames; ++k)
    {
        const std::uint8_t* frame = bytes.data() + start + offset + k * FrameSize;
        if (Word(frame) != candidate || !Plausible(frame) || (continuing && !Continues(frame, k)))
            return false;
    }
    return true;
}

const std::uint8_t* VFrameAligner::Next()
{
    while (Available() >= FrameSize)
    {
        const std::uint8_t* frame = bytes.data() + start;
        const std::uint16_t own = Word(frame);
        if (word && own == *word)
            return Take();
        // The first frame of a connection is at its boundary.
        if (!word && Known(own) && Plausible(frame))
        {
            word = own;
            return Take();
        }
        // The stream's word is looked for over a whole frame of offsets before another word is taken.
        if (Available() < (ConfirmingFrames + 1) * FrameSize)
            return nullptr;
        if (!Realign())
            return nullptr;
    }
    return nullptr;
}

bool VFrameAligner::Realign()
{
    const std::size_t last = Available() - ConfirmingFrames * FrameSize;
    const auto skip = [&](std::size_t k)
    {
        start += k;
        skipped += k;
    };
    // Stray or missing bytes: the stream goes on in its own format.
    if (word)
        for (std::size_t k = 1; k <= last; ++k)
            if (Word(bytes.data() + start + k) == *word && Confirms(k, *word, false))
            {
                skip(k);
                return true;
            }
    // A new format, where the stream stood: bytes of other fields that happen to read as a known word and as
    // numbers do not go on from the last frame. It is looked for only where the stream's word was looked for
    // over the whole frame after it (Next keeps at least one frame more than the confirmation).
    const std::size_t lastNew = last - (FrameSize - 1);
    for (std::size_t k = 0; k <= lastNew; ++k)
    {
        const std::uint16_t candidate = Word(bytes.data() + start + k);
        if (candidate != word && Confirms(k, candidate, true))
        {
            skip(k);
            word = candidate;
            return true;
        }
    }
    // The bytes from here on may still hold the start of the next boundary.
    skip(lastNew + 1);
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
    last.reset();
}
