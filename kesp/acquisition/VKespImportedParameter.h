#pragma once

// One measurement frame of the measuring computer as the decoder leaves it: the head of the frame and every
// channel as a checked value (the number, its parameter code and its validity flags). A plain value type,
// copied whole into the receivers' queue; the collector and the chain read these records, never raw frames.

#include <cstdint>

#include "calclib/params/VConstValueChecker.h"
#include "calclib/params/VDecodedFrame.h"
#include "calclib/params/VKespParameter.h"

struct VKespImportedParameter
{
    // The decoder's start state: every checked value 0 with both flags set and its parameter code, the PPR part
    // in the start values of a frame record (gauge 1520, tilts 5) and not yet decoded, the GPS status 0xFFFF,
    // the PPR frame code -1, everything else 0 or false.
    VKespImportedParameter();

    // Checked values as their type default-constructs them, no codes: what the start state is built from.
    struct Blank
    {
    };
    explicit VKespImportedParameter(Blank) {}

    bool decoded = false;
    // Distance passed since the start of the recording, m.
    double wayPassed = 0;
    // The measuring computer's absolute coordinate, m.
    double absCoord = 0;
    std::uint32_t corruptMask = 0;
    // The operator buttons: low byte at frame byte 60, high byte at 127.
    std::uint16_t buttons = 0;
    // km/h, as in the frame (NaN passes).
    float speed = 0;
    // Seconds since 1970 of the measuring computer's ride clock; 0 for format versions below 4.
    std::uint32_t rideTime = 0;
    // The frame came from the original stream, not from its duplicate; false below version 4.
    bool originalStream = false;
    // Numbered by the collector; 0 after decoding.
    std::int32_t frameIndex = 0;
    // The frame format version (bits 0-14 of the version word).
    std::int32_t version = 0;
    // Seconds since 1970 of this computer's clock when the frame was decoded.
    std::uint32_t localTime = 0;
    std::uint32_t veltaTime = 0;

    VConstValueChecker pitLeft, pitRight, richLeft, richRight, width, uniWear, widthFront, widthBack, wearLeft,
        wearRight, tempLeft, tempRight, uncoded1, uncoded2, level, gradient, uskVert, uskHor, uskLinear, latitude,
        longitude, curv, kurs, kren, tangage;
    std::uint16_t gpsStat = 0xFFFF;
    VConstDoubleChecker gpsTime, gpsLatitude, gpsLongitude, gpsAltitude;
    VConstValueChecker zazorLeft, zazorRight, uncoded3, uncoded4, magZazorLeft, magZazorRight, shnl02, shnr02, shnl07,
        shnr07, shnl15, shnr15, railLenLeft, railLenRight;
    // The odometer pulse counter of the frame, and the one computed from the distance and the step per pulse.
    std::int32_t dpp = 0;
    std::int32_t computedDpp = 0;
    // The system coordinate of the Радиоавионика complex, corrected by the speed-dependent offset; 0 when the
    // frame's version does not carry it.
    std::uint32_t raSysCoord = 0;
    VConstValueChecker pprIznVertRight, pprIznVertLeft;
    VConstIntChecker pprDpp, pprFileCode, pprKadrCode;
    // `present` is raised once a PPR block has been decoded.
    VPprFrameSlots ppr;
    VConstValueChecker uskBuksXLeft, uskBuksYLeft, uskBuksZLeft, uskBuksXRight, uskBuksYRight, uskBuksZRight, rkvLeft,
        rkvRight, bkLeft, bkRight;
    // The sleeper tag of the frame.
    std::uint32_t rfid = 0;
    // Set by the side-track detection of the chain.
    bool onSideway = false;
};

// The record of the processing chain made from a decoded frame: a default frame record that takes every scalar of
// the head and, for every channel, the value, the previous value, the repeat count and both flags, never the
// parameter code, which stays the frame record's; the PPR part is taken whole. The chain's own members stay as the
// default record has them.
VKespParameter MakeKespParameter(const VKespImportedParameter& frame);
