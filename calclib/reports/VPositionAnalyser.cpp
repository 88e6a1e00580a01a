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
    currentFrame = frame;
    currentPassport = VFramePassportFields();
}

void VPositionAnalyser::ShiftFrame()
{
    previousFrame = currentFrame;
    previousPassport = currentPassport;
}

void VPositionAnalyser::UpdateDirections()
{
    VKespParameter& current = currentFrame;
    current.coordinateSign = previousFrame.coordinate > current.coordinate ? -1 : 1;
    current.boundCoordSign = previousFrame.absCoord > current.absCoord ? -1 : 1;
    if (current.coordinateSign * current.boundCoordSign < 0)
        current.MirrorSides();
    current.speedDirection = current.speed > 0 ? 1 : (current.speed < 0 ? -1 : 0);
}

bool VPositionAnalyser::IsApproachingChange() const
{
    return currentFrame.decoded && previousFrame.decoded && currentFrame.sectionIndex == previousFrame.sectionIndex &&
           currentPassport.route != previousPassport.route;
}
