/*
 * Builds the chain's messages and files each overstep into the sorted list before announcing it. A
 * kilometre is taken apart and its oversteps go through the same path one by one.
 */
#include "calclib/detectors/VOverstepCollector.h"

#include <algorithm>

// The kind tells which pointer is filled; the time is that of making the message, not of the
// measurement.
VKespMessageData VKespMessageData::OfOverstep(const VBasicOverstepPtr& overstep)
{
    VKespMessageData message;
    message.kind = MESSAGE_OVERSTEP;
    message.overstep = overstep;
    message.time = VDateTime::Now();
    return message;
}

VKespMessageData VKespMessageData::OfKmResult(const VKESPKmDataPtr& kmData)
{
    VKespMessageData message;
    message.kind = MESSAGE_KM_RESULT;
    message.kmData = kmData;
    message.time = VDateTime::Now();
    return message;
}

void VOverstepCollector::Put(const VBasicOverstepPtr& overstep)
{
    if (!overstep)
        NULL_POINTER_ERROR;
    // After the last overstep of the same coordinate: the list stays sorted and the sort stable.
    const double coord = overstep->GetCoord();
    // With 100, 200, 200, 300 held, a new 200 goes in just before 300.
    const auto at = std::upper_bound(oversteps.begin(), oversteps.end(), coord,
                                     [](double c, const VBasicOverstepPtr& held) { return c < held->GetCoord(); });
    oversteps.insert(at, overstep);
    Emit(VKespMessageData::OfOverstep(overstep));
}

void VOverstepCollector::Put(const VKESPKmDataPtr& kmData)
{
    if (!kmData)
        NULL_POINTER_ERROR;
    // Each one is announced as an overstep; no kilometre result message is made here.
    for (std::size_t i = 0; i < kmData->GetOverstepCount(); ++i)
        Put(kmData->GetOverstep(i));
}
