#pragma once

// The message that the chain-end collectors and the on-board program exchange: an a-priori event, a mark, an
// overstep or a kilometre result, stamped with the local time it was made.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <utility>

#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VKESPKmData.h"

using VKESPKmDataPtr = boost::shared_ptr<VKESPKmData>;

// Message kinds; 5 to 8 are made only by the on-board program.
inline constexpr std::int32_t MESSAGE_NONE = 0;
inline constexpr std::int32_t MESSAGE_APRINFO_EVENT = 1;
inline constexpr std::int32_t MESSAGE_MARK = 2;
inline constexpr std::int32_t MESSAGE_OVERSTEP = 3;
inline constexpr std::int32_t MESSAGE_KM_RESULT = 4;
inline constexpr std::int32_t MESSAGE_END_OF_RIDE = 5;
// The ride time changed (time), the folder of a new section (text).
inline constexpr std::int32_t MESSAGE_RIDE_TIME = 6;
inline constexpr std::int32_t MESSAGE_SECTION_FOLDER = 7;
inline constexpr std::int32_t MESSAGE_RAIL_GAP = 8;

struct VKespMessageData
{
    VKespMessageData() = default;
    // A message of the kind with its text and the way coordinate where it happened, made now; neither the kind
    // nor the text is checked.
    VKespMessageData(std::int32_t kind, std::wstring text, const VWayCoord& wayCoord)
        : kind(kind), text(std::move(text)), wayCoord(wayCoord), time(VDateTime::Now())
    {
    }

    std::int32_t kind = MESSAGE_NONE;
    std::wstring text; // kinds 1 and 2
    VWayCoord wayCoord;
    VBasicOverstepPtr overstep; // kind 3
    // Kinds 3 and 4: a row shown ahead, before the ride gives it, which the frames to come may still change or place
    // elsewhere; the lists show it, the result pages and the notices wait for the row that stands in its place.
    bool provisional = false;
    // Kind 3: the row shown before that this one stands in place of, in the same place of the lists; with no
    // overstep, the row shown before is withdrawn.
    VBasicOverstepPtr replaces;
    VKESPKmDataPtr kmData;      // kind 4
    // Kind 4: the kilometre row shown before that this one stands in place of; with no kilometre, the row shown
    // before is withdrawn.
    VKESPKmDataPtr replacesKm;
    VDateTime time;
    // Rail gap messages: side -1 left, 1 right; width in mm.
    std::int32_t gapSide = 0;
    float gapWidth = -1;
    double gapAbsCoord = 0; // m
    std::int32_t gapDpp = 0;
    VWayCoord gapWayCoord;
    std::int32_t gapExtra1 = 0;
    std::int32_t gapExtra2 = 0;

    // A message of an overstep, or of a kilometre result, made now.
    static VKespMessageData OfOverstep(const VBasicOverstepPtr& overstep);
    static VKespMessageData OfKmResult(const VKESPKmDataPtr& kmData);
};
