/*
 * Collects points in six channels, five of gauge and one of level, while the ride is inside a
 * check section, and turns each collected channel into control results. Put either adds a point
 * or, on the first frame outside, closes the channel; Clear closes whatever is still open. Close
 * evaluates a channel that has enough sound points, emits the results and empties it for the next
 * section.
 */
#include "calclib/detectors/VControlSectionDetector.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/VControlSectionOverstep.h"
#include "calclib/situation/VFrameExtractors.h"
#include "calclib/situation/VSituation.h"

namespace
{
// Index of the level channel in the constructor's list. The channels before it follow the gauge
// sections, so the level entry has to stay last.
constexpr std::size_t LEVEL_CHANNEL = 5;

void LogResult(const VBasicOverstep& result)
{
    GetProgramLog().Write(VLogRecord(KmPosText(result.GetWayCoord()) + L" " + result.GetTypeText() + L" " +
                                         std::to_wstring(result.GetValue()) + L"/" + std::to_wstring(result.GetNorma()),
                                     LogLevelDebug));
}
} // namespace

VControlSectionDetector::VControlSectionDetector(const VOverstepSituation& situation)
    : VDetectorNode(L"VControlSectionDetector"), situation(situation),
      channels{{
          {PRM_WIDTH, 29, 44, [](const VKespParameter& f) { return VWidthExtractor{}.Extract(f); }, {}},
          {PRM_WIDTH, 10036, 10037, [](const VKespParameter& f) { return ExtractWidthStdPoint({}, f); }, {}},
          {PRM_WIDTH, 10016, 10019, [](const VKespParameter& f) { return ExtractWidthPprPoint({}, f); }, {}},
          {PRM_WIDTH, 10017, 10020, [](const VKespParameter& f) { return ExtractWidthFrontPoint({}, f); }, {}},
          {PRM_WIDTH, 10018, 10021, [](const VKespParameter& f) { return ExtractWidthBackPoint({}, f); }, {}},
          {PRM_LEVEL, 30, 45, [](const VKespParameter& f) { return VLevelExtractor{}.Extract(f); }, {}},
      }}
{
}

void VControlSectionDetector::Put(const VKespParameterPtr& frame)
{
    // Section membership is asked of the track singleton, while the results are built on the
    // situation given to the constructor.
    const VSituation& track = VSituation::CheckedInstance();
    const double x = frame->absCoord;
    const bool inWidth = track.IsInAprinfoSection(CHECK_SECTION_WIDTH, x);
    for (std::size_t i = 0; i < LEVEL_CHANNEL; ++i)
    {
        // All gauge channels open and close together, because they share one section test.
        if (inWidth)
            channels[i].points.push_back(channels[i].extract(*frame));
        else if (!channels[i].points.empty())
            Close(channels[i]);
    }
    VControlSectionChannel& level = channels[LEVEL_CHANNEL];
    if (track.IsInAprinfoSection(CHECK_SECTION_LEVEL, x))
        level.points.push_back(level.extract(*frame));
    else if (!level.points.empty())
        Close(level);
}

void VControlSectionDetector::Clear()
{
    for (VControlSectionChannel& channel : channels)
        Close(channel);
}

zel::interval<double> VControlSectionDetector::HeldSpan() const
{
    // Starts as an inverted, empty interval, which is also the answer when no channel holds
    // points.
    zel::interval<double> span(1, 0);
    for (const VControlSectionChannel& channel : channels)
        if (!channel.points.empty())
        {
            // The two ends are enough, because points are stored in ride order.
            span.Extend(channel.points.front().coord);
            span.Extend(channel.points.back().coord);
        }
    return span;
}

void VControlSectionDetector::Close(VControlSectionChannel& channel)
{
    // Only points that are not corrupt count towards the minimum: 10 sound ones among 50 give no
    // result, 11 do. The evaluation itself receives all the points, corrupt ones included.
    const auto sound = static_cast<std::size_t>(
        std::count_if(channel.points.begin(), channel.points.end(), [](const VPoint& p) { return p.corrupt == 0; }));
    if (sound >= MIN_SOUND_POINTS)
        for (const VBasicOverstepPtr& result : EvaluateChannel(channel, situation))
            Emit(result);
    // Done even when too few points were sound; otherwise they would be mixed into the next
    // section.
    channel.points.clear();
}

std::list<VBasicOverstepPtr> VControlSectionDetector::EvaluateChannel(const VControlSectionChannel& channel,
                                                                      const VOverstepSituation& situation)
{
    std::list<VBasicOverstepPtr> results;
    auto mean =
        boost::make_shared<VControlSectionOverstep>(channel.points, situation, channel.meanKind, channel.source);
    LogResult(*mean);
    results.push_back(mean);
    auto deviation =
        boost::make_shared<VControlSectionOverstep>(channel.points, situation, channel.deviationKind, channel.source);
    // The norm is known only once the overstep is built, so the deviation is always computed and
    // then dropped if its norm is 0 and the setting does not force it.
    if (FORCE_CONTROL_SECTION_SKO::Instance().GetValue() || deviation->GetNorma() != 0)
    {
        LogResult(*deviation);
        results.push_back(deviation);
    }
    return results;
}
