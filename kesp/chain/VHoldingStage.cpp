#include "kesp/chain/VHoldingStage.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"

VHoldingStage::~VHoldingStage()
{
    ReportUnprocessed();
}

void VHoldingStage::ReportUnprocessed()
{
    if (!reported && (!held.empty() || !IsEmpty()))
        LogUnprocessedData(name);
    reported = true;
}

void VHoldingStage::ReleaseHeld()
{
    while (!held.empty())
    {
        Emit(std::move(held.front()));
        held.pop_front();
    }
}

void LogUnprocessedData(const std::wstring& name)
{
    VLogStream(LogLevelError) << name << L": Необработанные данные...";
}
