/*
 * Keeps two frame slots and an index to the current one, so that a shift swaps their roles and
 * copies only the passport fields. The direction signs and the change test compare the two slots,
 * so both must have been set before either result means anything.
 */
#include "calclib/reports/VPositionAnalyser.h"

#include "baselib/strlib/VException.h"

VPositionAnalyser::VPositionAnalyser() : clientInfo(::GetClientInfo())
{
    currentInfo.Clear();
    previousInfo.Clear();
}

VKespMessageData& VPositionAnalyser::Front()
{
    if (queue.empty())
        OUT_OF_BOUNDS_ERROR;
    return queue.front();
}

void VPositionAnalyser::Pop()
{
    if (queue.empty())
        OUT_OF_BOUNDS_ERROR;
    queue.pop_front();
}

void VPositionAnalyser::SetCurrentFrame(const VKespParameter& frame)
{
    frames[current] = frame;
    currentPassport = VFramePassportFields();
}

void VPositionAnalyser::ShiftFrame()
{
    current = 1 - current;
    previousPassport = currentPassport;
}

void VPositionAnalyser::UpdateDirections()
{
    VKespParameter& frame = GetCurrentFrame();
    const VKespParameter& previous = GetPreviousFrame();
    frame.coordinateSign = previous.coordinate > frame.coordinate ? -1 : 1;
    frame.boundCoordSign = previous.absCoord > frame.absCoord ? -1 : 1;
    // A decoder coordinate going from 100 to 99 gives -1 and a bound one going from 500 to 501
    // gives +1; the product -1 mirrors the frame in place. Equal coordinates count as +1.
    if (frame.coordinateSign * frame.boundCoordSign < 0)
        frame.MirrorSides();
    frame.speedDirection = frame.speed > 0 ? 1 : (frame.speed < 0 ? -1 : 0);
}

bool VPositionAnalyser::IsApproachingChange() const
{
    const VKespParameter& frame = GetCurrentFrame();
    const VKespParameter& previous = GetPreviousFrame();
    return frame.decoded && previous.decoded && frame.sectionIndex == previous.sectionIndex &&
           currentPassport.route != previousPassport.route;
}
