/*
 * Looks after the buffer that derived stages fill: ReleaseHeld drains it to the output, LookAhead
 * copies it into a twin, and ReportUnprocessed logs when something was left.
 */
#include "kesp/chain/VHoldingStage.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"

namespace
{
// Lets every record pass; Flush hands on what it was given to hold.
class VPassingStage : public VHoldingStage
{
public:
    VPassingStage() : VHoldingStage(L"VPassingStage") {}
    void Put(const VKespParameterPtr& record) override { Emit(record); }
    void Flush() override { ReleaseHeld(); }
};
} // namespace

VHoldingStage::~VHoldingStage()
{
    ReportUnprocessed();
}

void VHoldingStage::ReportUnprocessed()
{
    if (!reported && (!held.empty() || !IsEmpty()))
        LogUnprocessedData(name);
    // Set even when nothing was logged, so the base destructor stays silent after a derived one
    // has reported.
    reported = true;
}

std::shared_ptr<VHoldingStage> VHoldingStage::LookAhead() const
{
    std::shared_ptr<VHoldingStage> twin = Twin();
    // The records themselves are copied: stages change them in place, and with shared pointers the
    // twin's Flush could alter this stage's records.
    for (const VKespParameterPtr& record : held)
        twin->held.push_back(std::make_shared<VKespParameter>(*record));
    return twin;
}

std::shared_ptr<VHoldingStage> VHoldingStage::Twin() const
{
    return std::make_shared<VPassingStage>();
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
