#pragma once

// A record-to-record stage of the on-board chain that holds records back until it has seen enough of the ride: a
// holding buffer in front of its output queue. Records keep their number and order; Flush releases every held
// record, oldest first. A stage destroyed while it still holds or owes records says so in the program log.
//
// While the frames pause, the stage itself waits on (what it holds may still change with the frames to come), but a
// look-ahead of it may be taken: a stage of its own with copies of the records held, which treats what it is given
// as this one would, so that its Flush gives what this one's would give if the data ended now.

#include <deque>
#include <memory>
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

    // The look-ahead of the stage: its twin holding copies of what this one holds, this one unchanged.
    std::shared_ptr<VHoldingStage> LookAhead() const;

protected:
    // A new stage with this one's settings that holds nothing. By default one that lets every record pass as it is
    // and holds on to nothing: what a stage that waits on something other than frames (a server) gives without it.
    virtual std::shared_ptr<VHoldingStage> Twin() const;
    const std::wstring& Name() const { return name; }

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
