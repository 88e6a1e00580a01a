/*
 * Passes each record on and adds to it the way markers found on it. A marked kilometre post is
 * looked up by GPS position or by coordinate, while minute changes are found by comparing each
 * record with the one before it. The minute histories are the state carried between records, so
 * records must come in stream order.
 */
#include "kesp/chain/VMarkerDetector.h"

#include <cmath>

#include "baselib/geometry/Geodesy.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/profile/VFrameWayMarkers.h"
#include "calclib/situation/VSituation.h"
#include "kesp/chain/ChainOptions.h"

namespace
{
// Marker types of the frame stream.
constexpr std::int32_t KM_POST_MARKER = 1;
constexpr std::int32_t RFID_MARKER = 5;
constexpr std::int32_t LATITUDE_MINUTE_MARKER = 6;
constexpr std::int32_t LONGITUDE_MINUTE_MARKER = 7;
constexpr std::int32_t GPS_MINUTE_MARKER = 8;

constexpr const wchar_t* GPS_IDENTIFICATION = L"Идентификация километра по GPS: ";

// The whole minutes within the degree, with the sign dropped: 55.7558 degrees leaves 0.7558, times
// 60 is 45.348, so 45. A value that is not finite gives 0, as its conversion to an integer would
// be undefined.
std::int32_t WholeMinutes(double radians)
{
    const double degrees = std::fabs(RadToDeg(radians));
    if (!std::isfinite(degrees))
        return 0;
    return static_cast<std::int32_t>(std::floor((degrees - std::floor(degrees)) * 60));
}

// Appends the minutes and keeps the last two; true when the two differ.
bool MinuteChanged(std::deque<std::int32_t>& history, std::int32_t minutes)
{
    history.push_back(minutes);
    if (history.size() > 2)
        history.pop_front();
    // The first record has nothing to be compared with and so reports no change.
    return history.size() == 2 && history.front() != history.back();
}

// Whole degrees × 3600 + whole minutes × 60 + whole seconds of the longitude: the low half of the packed position.
std::int32_t LongitudeSeconds(const VKespParameter& frame)
{
    const std::int64_t packed =
        GnssMarkerId(frame.GpsSlot(PRM_GPS_LATITUDE).value, frame.GpsSlot(PRM_GPS_LONGITUDE).value);
    // The mask drops the latitude half. A longitude of 37 degrees 36 minutes 56 seconds gives
    // 133200 + 2160 + 56 = 135416.
    return static_cast<std::int32_t>(packed & 0xFFFFFFFF);
}
} // namespace

void VMarkerDetector::Put(const VKespParameterPtr& record)
{
    // What goes on is the pointer, not a copy of the record, so the markers added below land on
    // the same object.
    Emit(record);
    VKespParameter& frame = *record;
    if (frame.opMark.flags[KM_POST_FLAG])
        IdentifyKm(frame);
    // Runs for every record, whether or not a post is marked, since the histories must not miss
    // one.
    DetectGpsMinutes(frame);
    // The binder's tag: a tag read over several frames counts once.
    if (frame.rfidTag != 0)
        AddWayMarker(frame, RFID_MARKER, static_cast<std::int32_t>(frame.rfidTag));
}

// The GPS lookup goes first if both options allow it, and a hit ends the search. After a miss the
// coordinate is used only when IDENTIFY_KM_BY_GPS is "авто"; with another value the post gets no
// marker. With GPS switched off the coordinate is used directly.
void VMarkerDetector::IdentifyKm(VKespParameter& frame) const
{
    const VDetectOptions& options = DetectOptions();
    const VSituation& situation = VSituation::CheckedInstance();
    const VOptionVar& byGps = options.GetVar(L"IDENTIFY_KM_BY_GPS");
    if (!byGps.IsNo() && options.GetVar(L"USE_GPS").IsYes())
    {
        const VAprinfoKmRecord km =
            situation.GetKmByGps(frame.GpsSlot(PRM_GPS_LATITUDE).value, frame.GpsSlot(PRM_GPS_LONGITUDE).value);
        // Kilometre 0 stands for a position that was not found.
        if (km.km != 0)
        {
            VLogStream(LogLevelDebug) << GPS_IDENTIFICATION << km.km;
            AddWayMarker(frame, KM_POST_MARKER, km.km);
            return;
        }
        VLogStream(LogLevelDebug) << GPS_IDENTIFICATION << L"координаты не найдены в базе";
        if (!byGps.ValueIs(L"авто"))
            return;
    }
    VLogStream(LogLevelDebug) << L"Идентификация километра по координате.";
    // The frame's raw coordinate is corrected before the nearest kilometre is sought, so earlier
    // corrections count in the choice.
    const double corrected = VWayMarkerCorrection::Instance().Correct(frame.absCoord);
    AddWayMarker(frame, KM_POST_MARKER, situation.GetNearestKm(corrected).km);
}

void VMarkerDetector::DetectGpsMinutes(VKespParameter& frame)
{
    // Both calls are made before the test, because each one also advances its history. Joined in
    // one condition with ||, a latitude change would skip the longitude's update.
    const bool latitude = MinuteChanged(latitudeMinutes, WholeMinutes(frame.GpsSlot(PRM_GPS_LATITUDE).value));
    const bool longitude = MinuteChanged(longitudeMinutes, WholeMinutes(frame.GpsSlot(PRM_GPS_LONGITUDE).value));
    if (!latitude && !longitude)
        return;
    const std::int32_t seconds = LongitudeSeconds(frame);
    if (latitude)
        AddWayMarker(frame, LATITUDE_MINUTE_MARKER, seconds);
    if (longitude)
        AddWayMarker(frame, LONGITUDE_MINUTE_MARKER, seconds);
    // Added once even when both minutes changed, so a record gets two minute markers for one
    // change and three for both.
    AddWayMarker(frame, GPS_MINUTE_MARKER, seconds);
}
