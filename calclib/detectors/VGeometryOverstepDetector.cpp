#include "calclib/detectors/VGeometryOverstepDetector.h"

#include <cstddef>

#include <boost/format.hpp>

#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VSituation.h"

namespace
{
VSituation& Situation()
{
    return VSituation::CheckedInstance();
}

const wchar_t* OrientationText(std::int32_t orientation)
{
    return orientation == 1 ? L"вперед" : orientation == -1 ? L"назад" : L"не определено";
}

const wchar_t* DirectionText(std::int32_t direction)
{
    return direction == 1 ? L"на нарастание" : direction == -1 ? L"на убывание" : L"не определено";
}

// The detectors of the three aggregators, fed one after another from the geometry on, read slots all over the
// frame record, which has left the cache on its way through the chain's stages since it was made. Asking for all
// its cache lines at once lets their loads overlap instead of each detector waiting for its own.
void RequestIntoCache(const VKespParameter& frame)
{
    constexpr std::size_t CACHE_LINE = 64; // bytes
    const auto* bytes = reinterpret_cast<const char*>(&frame);
    for (std::size_t offset = 0; offset < sizeof(VKespParameter); offset += CACHE_LINE)
        __builtin_prefetch(bytes + offset);
}
} // namespace

VGeometryOverstepDetector::VGeometryOverstepDetector(VGeometryDetectorFactory& factory)
    : VOverstepAggregator(L"VGeometryOverstepDetector"), table(MakeGeometryDetectorTable()),
      channelState(std::make_shared<VFrameGroup>()), detectors(std::make_shared<VFrameGroup>()),
      groups(std::make_shared<VOverstepGroup>())
{
    // A row whose detector cannot be made stops the construction (a null processor is refused).
    for (const VGeometryDetectorRow& row : table.channelState)
        AddDetector(*channelState, factory.MakeFrameDetector(row, *groups));
    for (const VGeometryDetectorRow& row : table.detectors)
        AddDetector(*detectors, factory.MakeFrameDetector(row, *groups));
    for (const VGeometryDetectorRow& row : table.groups)
        groups->AddProcessor(factory.MakeOverstepDetector(row));
    AddFrameGroup(channelState, false);
    AddFrameGroup(detectors, true);
    SetOverstepGroup(groups);
}

VAggregatorFrameFacts VGeometryOverstepDetector::FactsOf(const VKespParameterPtr& frame) const
{
    RequestIntoCache(*frame);
    return chainFacts.Of(*frame);
}

void VGeometryOverstepDetector::OnFirstFrame(const VKespParameterPtr& frame)
{
    VSituation& situation = Situation();
    situation.SetGpsTimeOrigin(frame->GpsSlot(PRM_GPS_TIME).value);
    situation.SetStartTime(static_cast<std::int32_t>(frame->baseTime));
}

void VGeometryOverstepDetector::OnDirectionSettled(std::int32_t coordDirection, std::int32_t orientation)
{
    VSituation& situation = Situation();
    situation.SetCoordDirection(coordDirection);
    situation.SetCarOrientation(orientation);
    GetProgramLog().Write(VLogRecord(boost::str(boost::wformat(L"Ориентация вагона: %1% // Направление движения: %2%") %
                                                OrientationText(orientation) % DirectionText(coordDirection)),
                                     LogLevelDebug));
}
