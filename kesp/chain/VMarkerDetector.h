#pragma once

// Recognises the way markers of the frame stream and stores them on the record where they occur, for the coordinate
// correction: the kilometre post the operator marked (identified by the GPS position or by the coordinate, as
// IDENTIFY_KM_BY_GPS says), a change of the whole GPS minute of latitude or longitude, and an RFID tag. Which marker
// types are stored at all the detection options decide (COORDINATES_CORRECTION_RFID, COORDINATES_CORRECTION_GPS).

#include <cstdint>
#include <deque>

#include "kesp/chain/VHoldingStage.h"

// The operator-mark flag of a kilometre post ("км столб").
inline constexpr std::size_t KM_POST_FLAG = 6;

class VMarkerDetector : public VHoldingStage
{
public:
    VMarkerDetector() : VHoldingStage(L"VMarkerDetector") {}

    void Put(const VKespParameterPtr& record) override;

private:
    void IdentifyKm(VKespParameter& frame) const;
    void DetectGpsMinutes(VKespParameter& frame);

    // The whole GPS minutes of the last two records, 0 to 59.
    std::deque<std::int32_t> latitudeMinutes;
    std::deque<std::int32_t> longitudeMinutes;
};
