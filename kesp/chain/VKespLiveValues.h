#pragma once

// The live values of the latest frame record of a ride, which ride control publishes to the user interface. Channel
// values are the value of the record's checked values; angles are in degrees.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "baselib/types/VWayCoord.h"
#include "calclib/params/VKespParameter.h"

struct VKespLiveValues
{
    VWayCoord wayCoord;
    float speed = 0;
    // The texts of the place, shared with the record.
    std::array<std::shared_ptr<const std::wstring>, 3> placeTexts{};
    float straightWidthNorm = 1520;
    float straightLevelNorm = 0;
    std::int32_t sleeperKind = 0;
    std::int32_t dpp = 0;
    // Path from the start of the recording, m.
    double wayPassed = 0;
    std::uint8_t coordCorrected = 0;
    // The measuring system's time of the frame, seconds since 1970.
    std::uint32_t rideTime = 0;

    float pitLeft = 0;
    float pitRight = 0;
    float richLeft = 0;
    float richRight = 0;
    float tempLeft = 0;
    float tempRight = 0;
    float wearLeft = 0;
    float wearRight = 0;
    // The last gaps measured, mm: a record without a gap leaves them as they were.
    float zazorLeft = 0;
    float zazorRight = 0;
    float magZazorLeft = 0;
    float magZazorRight = 0;

    double gpsLatitude = 0;
    double gpsLongitude = 0;
    double gpsAltitude = 0;
    std::uint16_t gpsStatus = 0xFFFF;

    float accelerationVertical = 0;
    float accelerationHorizontal = 0;
    float accelerationLinear = 0;
    float widthFront = 0;
    float width = 0;
    float widthBack = 0;
    double gyroLatitude = 0;
    double gyroLongitude = 0;
    float level = 0;
    float gradient = 0;
    float curv = 0;
    float course = 0;
    float roll = 0;
    float pitch = 0;

    float pprWidth = 0;
    float pprWearLeft = 0;
    float pprWearRight = 0;
    float pprWearIntLeft = 0;
    float pprWearIntRight = 0;
    float pprWearExtLeft = 0;
    float pprWearExtRight = 0;
    float pprWearVertLeft = 0;
    float pprWearVertRight = 0;
    float pprCantLeft = 0;
    float pprCantRight = 0;
    float pprTiltLeft = 0;
    float pprTiltRight = 0;

    // Short unevenness on the bases 0.2 m, 0.7 m and 1.5 m, left and right alternately.
    std::array<float, 6> shortUnevenness{};
    float railLengthLeft = 0;
    float railLengthRight = 0;
    // Axle-box accelerations X, Y, Z of the left, then of the right side.
    std::array<float, 6> axleBoxAcceleration{};
    std::uint32_t systemCoordinate = 0;
};

// Fills the live values from the record.
void CopyLiveValues(VKespLiveValues& values, const VKespParameter& frame);
