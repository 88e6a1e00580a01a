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
