#pragma once

// What the position analyser knows of the track at a frame: the texts of the place (direction, track
// distance, station or stage, welded rails, running-in, line class) and the passport values of the frame
// (speeds, curve elements, norms, sleepers, bridges and tunnels). The analyser holds both for the current
// and for the previous frame and turns every change into an event text.

#include <array>
#include <cstdint>
#include <string>

#include "baselib/types/VSpeeds.h"

class VPositionAnalyser;
class VSituation;

// The passport values of one frame, looked up at its coordinate. A fresh record differs from every value the
// passport gives for the sleepers, bridges and tunnels, so that the first frame reports its sleeper kind.
struct VFramePassportFields
{
    VSpeeds orderSpeeds;
    VSpeeds tempSpeeds;
    VSpeeds runInSpeeds;
    // 1 straight, 2 transition, 3 circular part; 0 where the passport has no line.
    std::int32_t planElementKind = 0;
    // As the plan kinds, and 4 between two non-zero levels.
    std::int32_t levelElementKind = 0;
    bool inLevelCurve = false;
    float levelNorm = 0;    // mm, on straight track
    float gaugeNorm = 1520; // mm, on straight track
    std::int32_t sleeperKind = -1;
    // -1 left, 1 right.
    std::int32_t richThread = 0;
    std::int32_t route = 0;
    // 1 on the structure, 2 in its protection zone.
    std::int32_t bridge = -1;
    std::int32_t bridgeLength = 0; // m, on the bridge only
    std::int32_t tunnel = -1;
    std::int32_t tunnelLength = 0; // m, in the tunnel only
};

struct VRideInfoRecord
{
    std::wstring dirCode;
    // The station (point) at the place, 0 on a stage between stations.
    std::int32_t pntCode = 0;
    std::wstring pchFullName;
    std::wstring pchText;
    std::wstring pchName;
    std::wstring dirName;
    std::wstring wayName;
    std::wstring pchCode;
    // The station's name, or the stage's between stations, in the direction of movement.
    std::wstring stationText;
    std::wstring stationTextWithDistance;
    std::wstring ekasuiPchCode;
    std::uint8_t wobLeftFlag = 0;
    std::uint8_t wobRightFlag = 0;
    std::wstring wobLeftText;
    std::wstring wobRightText;
    // "ВПО", "ВПО или ВПР", "ВПО + ВПР", "ВПО + ВПР + ДСП" or empty.
    std::wstring runInKind;
    // Of train category 0; -1 when unset.
    std::int32_t runInSpeed = -1;
    std::wstring lineClass;
    std::wstring lineSpec;
    // The workstation id, then two texts of the client.
    std::array<std::wstring, 3> clientTexts;
    std::uint8_t sideway = 0;

    // Empties the compared texts and the second and third client texts; the point code 0, the run-in speed -1.
    // The distance code and name, distance name, station text with distance, workstation id and side-track flag
    // stay: they take no part in the comparisons.
    void Clear();
    // The current record and the passport fields of the analyser's current frame from the situation's
    // a-priori data at the frame's coordinate, in its direction of movement; the client texts come from the
    // analyser, the side-track flag from the frame.
    static void Fill(VPositionAnalyser& analyser, const VSituation& situation);
};
