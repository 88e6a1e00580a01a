#pragma once

// The head of the chain when PPR data is asked for: holds the records of one PPR file (the records that share a
// PPR_FILE_CODE), fetches the measured arrays of that file from the PPR server and fills element PPR_KADR_CODE of
// each array into the slots of each record before it lets them go. At most MaxHeldRecords wait: a longer file, or a
// ride whose frames carry no PPR file, is filled and released in parts, so the ride still streams to the detectors
// and the writers. Without a connection (none at the start, or closed by a failed exchange) records pass unchanged.

#include <cstddef>

#include "kesp/chain/PprServerConnection.h"
#include "kesp/chain/VHoldingStage.h"

class VParameterSourcePPR : public VHoldingStage
{
public:
    // About thirty seconds of frames at 333 frames a second.
    static constexpr std::size_t MaxHeldRecords = 10000;

    // Connects to the PPR server; a failure goes to the program log at error level and the source works without
    // PPR data for the whole ride.
    VParameterSourcePPR();
    ~VParameterSourcePPR() override;

    void Put(const VKespParameterPtr& record) override;
    void Flush() override;

    bool IsConnected() const { return connection.IsConnected(); }

private:
    void FillAndRelease();

    PprServerConnection connection;
};
