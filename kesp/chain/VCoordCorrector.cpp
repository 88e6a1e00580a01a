/*
 * Binds the way markers of a passing record to the process-wide correction, then either lets the
 * held records go or keeps them back for a deviation still to come. Release is the one way to the
 * output, and it rewrites the coordinate in the record itself. Markers are therefore bound before
 * anything is released, while the coordinate is still the measured one.
 */
#include "kesp/chain/VCoordCorrector.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cmath>
#include <mutex>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/situation/VSituation.h"
#include "kesp/chain/ChainSettings.h"

namespace
{
using VCorrectionLock = std::lock_guard<std::recursive_mutex>;

VWayMarker MeasuredMarker(const VKespParameter& frame, std::int32_t type, std::int32_t value)
{
    VWayMarker marker;
    marker.index = -1;
    marker.abscoord = frame.absCoord;
    marker.id = value;
    marker.type = type;
    marker.latitude = frame.GpsSlot(PRM_GPS_LATITUDE).value;
    marker.longitude = frame.GpsSlot(PRM_GPS_LONGITUDE).value;
    marker.timestamp = VDateTime::Now();
    marker.source = L"измерения";
    return marker;
}

void LogInfo(const wchar_t* format, double value)
{
    VLogStream(LogLevelInfo) << boost::str(boost::wformat(format) % value);
}
} // namespace

VCoordCorrector::VCoordCorrector() : VHoldingStage(L"VCoordCorrector")
{
    // Under the lock as every other use: the graph sheets may read the correction from their own thread.
    const VAprinfo& aprinfo = VSituation::CheckedInstance().GetAprinfo();
    for (const VWayMarkerList* list : {&aprinfo.markers_passport, &aprinfo.markers})
        for (const VWayMarker& marker : list->GetMarkers())
            markerCoords.push_back(marker.abscoord);
    // MarkerWithinReach does a binary search in this list, so it must be ascending.
    std::sort(markerCoords.begin(), markerCoords.end());
    VCorrectionLock lock(VWayMarkerCorrection::Mutex());
    VWayMarkerCorrection::Instance().Reset(aprinfo, MIN_MARKER_COUNT::Instance().GetValue(),
                                           MAX_MARKER_COUNT::Instance().GetValue());
}

VCoordCorrector::~VCoordCorrector()
{
    VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
    {
        VCorrectionLock lock(VWayMarkerCorrection::Mutex());
        if (correction.HasDeviations())
        {
            // With a mean deviation of 2 m/km the wheel factor logged below is 1 - 2 / 1000 =
            // 0.998.
            LogInfo(L"Ошибка координаты: %f м/км", correction.GetMeanDeviation());
            LogInfo(L"Ошибка старта: %f", correction.GetCorrection(0));
            // The mean slope of the deviation lines is the odometer's scale error.
            LogInfo(L"Коэффициент поправки диаметра колеса: %f", 1 - correction.GetMeanDeviation() / 1000);
        }
    }
    ReportUnprocessed();
    VCorrectionLock lock(VWayMarkerCorrection::Mutex());
    correction.Clear();
}

void VCoordCorrector::Put(const VKespParameterPtr& record)
{
    held.push_back(record);
    VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
    for (const auto& [type, value] : record->wayMarkers)
    {
        VCorrectionLock lock(VWayMarkerCorrection::Mutex());
        correction.BindMarker(MeasuredMarker(*record, type, value));
    }
    const double coord = record->absCoord;
    const bool withinReach = !startPassed && MarkerWithinReach(coord);
    // Once set, startPassed never falls back and withinReach is false at every later put. A ride
    // that begins out of reach does not set it, since waited is still false.
    startPassed = startPassed || (waited && !withinReach);
    if (correction.HasDeviations() || !withinReach)
    {
        Flush();
        return;
    }
    waited = true;
    // The newest record is in held itself, at distance 0, so the loop stops before the buffer is
    // empty. With 1000 and 1100 held, a record at 1350 sends out the first (350 m) and keeps the
    // second (250 m).
    while (std::fabs(coord - held.front()->absCoord) > HoldDistance)
    {
        Release(std::move(held.front()), false);
        held.pop_front();
    }
}

bool VCoordCorrector::MarkerWithinReach(double coord) const
{
    // For a coordinate of 1000 this finds the first marker at 700 or beyond, which counts up to
    // 1300 inclusive; any after it lies no nearer to the lower end, so one test is enough.
    const auto next = std::lower_bound(markerCoords.begin(), markerCoords.end(), coord - HoldDistance);
    return next != markerCoords.end() && *next <= coord + HoldDistance;
}

void VCoordCorrector::Flush()
{
    VCorrectionLock lock(VWayMarkerCorrection::Mutex());
    // Read once, under a lock held through the loop, so that one answer serves the whole batch.
    const bool correct = VWayMarkerCorrection::Instance().HasDeviations();
    while (!held.empty())
    {
        Release(std::move(held.front()), correct);
        held.pop_front();
    }
}

// The caller holds the correction's mutex when correct is true.
void VCoordCorrector::Release(VKespParameterPtr record, bool correct)
{
    if (correct)
        record->absCoord = VWayMarkerCorrection::Instance().Correct(record->absCoord);
    Emit(std::move(record));
}
