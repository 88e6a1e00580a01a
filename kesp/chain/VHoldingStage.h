#pragma once

// A record-to-record stage of the on-board chain that holds records back until it has seen enough of the ride: a
// holding buffer in front of its output queue. Records keep their number and order; Flush releases every held
// record, oldest first. A stage destroyed while it still holds or owes records says so in the program log.

#include <deque>
#include <string>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/params/VKespParameter.h"

class VHoldingStage : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    // The name is the class name that the log line carries.
    explicit VHoldingStage(std::wstring name) : name(std::move(name)) {}
    ~VHoldingStage() override;
    VHoldingStage(const VHoldingStage&) = delete;
    VHoldingStage& operator=(const VHoldingStage&) = delete;

protected:
    // Moves every held record, oldest first, to the output.
    void ReleaseHeld();
    // The log line of records never given out, once: a destructor that writes a summary calls it first.
    void ReportUnprocessed();

    std::deque<VKespParameterPtr> held;

private:
    std::wstring name;
    bool reported = false;
};

// The program log's error line of a stage destroyed with records it never gave out: "<name>: Необработанные
// данные...".
void LogUnprocessedData(const std::wstring& name);
