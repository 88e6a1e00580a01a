#pragma once

// The event texts of a ride: what changes from the previous frame to the current one of the position
// analyser becomes an a-priori event (kind 1) or a mark (kind 2) at the current frame's way coordinate;
// irregularities of the frame sequence go to the program log.

#include <deque>
#include <string>

#include "baselib/types/VWayCoord.h"

struct VKespMessageData;
class VPositionAnalyser;
class VSituation;

// Compares the current frame and place of the analyser with the previous ones and queues the event messages;
// the previous place texts take the current ones as each check runs. With switchMarks the switch-point, frog
// and fishplate marks of the image system are reported too.
void BuildRideEventLog(VPositionAnalyser& analyser, const VSituation& situation, bool switchMarks);

// Queues a mark of the text at the coordinate when the flag is set.
void PushMarkMessage(bool flag, const std::wstring& text, std::deque<VKespMessageData>& queue,
                     const VWayCoord& wayCoord);
