/*
 * Passes each frame on at once and keeps, beside the stream, means of the front and back gauge
 * over several parts of the ride. Put fills the statistics and sets the orientation channel; the
 * destructor compares the five answers and writes them to the program log. The result therefore
 * appears only when the object is destroyed, while the getters give the state so far.
 */
#include "calclib/detectors/VWidthChannelSelector.h"

#include <array>
#include <string>

#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VFrameExtractors.h"

namespace
{
const wchar_t* const PREFIX = L"Наименее нагруженный канал ШК: ";

std::wstring ChannelName(const std::optional<std::int32_t>& code)
{
    // A criterion that saw no good value has no channel to name.
    return code ? GetParameterDisplayName(*code) : std::wstring(L"нет данных");
}
} // namespace

void VWidthChannelSelector::VStatistic::Add(std::int32_t code, double value)
{
    // A code seen for the first time starts with a count and a sum of 0.
    auto& [count, sum] = channels[code];
    ++count;
    sum += value;
}

std::optional<std::int32_t> VWidthChannelSelector::VStatistic::LeastLoaded() const
{
    std::optional<std::int32_t> best;
    double bestMean = 0;
    // The map runs by rising code, so the lower code keeps a tie.
    for (const auto& [code, entry] : channels)
    {
        // Entries arise only in Add, which counts at once, so the divisor is at least 1. With
        // front values 1522 and 1524 and one back value 1521, the means are 1523 and 1521 and the
        // back channel wins.
        const double mean = entry.second / static_cast<double>(entry.first);
        if (!best || mean < bestMean)
        {
            best = code;
            bestMean = mean;
        }
    }
    return best;
}

void VWidthChannelSelector::Put(const VKespParameterPtr& frame)
{
    Emit(frame);
    ++frames;
    const VPoint front = ExtractWidthFrontPoint({}, *frame);
    const VPoint back = ExtractWidthBackPoint({}, *frame);
    const auto add = [&](VStatistic& statistic)
    {
        if (front.corrupt == 0)
            statistic.Add(PRM_WIDTH_FRONT, front.value);
        if (back.corrupt == 0)
            statistic.Add(PRM_WIDTH_BACK, back.value);
    };
    // Corrupt values are left out of the means channel by channel, but the frame still counts
    // towards the frame limits.
    add(wholeRide);
    if (frames <= FIRST_FRAMES)
    {
        add(firstFrames);
        // Rewritten at each of the first 5000 frames, so the last of them decides; a speed of 0
        // counts as front.
        orientationChannel = frame->speed > 0 ? PRM_WIDTH_BACK : PRM_WIDTH_FRONT;
    }
    if (frame->curveSign != 0)
    {
        // The limit counts frames with a curve sign over the whole ride, so frame 2501 in curves
        // goes to the all-curves statistic alone.
        ++curveFrames;
        add(allCurves);
        if (curveFrames <= FIRST_CURVE_FRAMES)
            add(firstCurve);
    }
}

VWidthChannelSelector::~VWidthChannelSelector()
{
    const std::array<std::optional<std::int32_t>, 5> results{
        frames > 0 ? std::optional<std::int32_t>(orientationChannel) : std::nullopt, firstFrames.LeastLoaded(),
        wholeRide.LeastLoaded(), firstCurve.LeastLoaded(), allCurves.LeastLoaded()};
    // An empty answer equals only another empty one. A ride without frames thus gives one line
    // without data, while a ride with good values but no curves gives five.
    bool same = true;
    for (const auto& result : results)
        same = same && result == results[0];
    if (same)
    {
        GetProgramLog().Write(VLogRecord(PREFIX + ChannelName(results[0]), LogLevelWarn));
        return;
    }
    // The order has to match that of the results above, as both are read by the same index.
    const std::array<const wchar_t*, 5> suffixes{L" (ориентация вагона)", L" (первые 5000 кадров)",
                                                 L" (весь массив данных)", L" (первая кривая)", L" (все кривые)"};
    for (std::size_t i = 0; i < results.size(); ++i)
        GetProgramLog().Write(VLogRecord(PREFIX + ChannelName(results[i]) + suffixes[i], LogLevelError));
}
