#pragma once

// Pairs each new extremum with the recent ones into waves.

#include <cstdint>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/signal/VWave.h"

class VFindWave final : public VQueuedDataProcessor<VExtremumPtr, VWavePtr>
{
public:
    // Bit 0 of the check flags: a proper wave must not be crossed by the extremums inside it.
    static constexpr std::int32_t CHECK_INTERMEDIATE = 1;

    // maxLength in metres.
    VFindWave(double maxLength, double minHeight, std::int32_t checkFlags);
    ~VFindWave() override;

    void Put(const VExtremumPtr& extremum) override;
    // End of data: drops the extremums of the window.
    void Clear() override;

private:
    void FormWaves();

    // Oldest first; a few dozen at most, so leaving from the front moves the rest.
    std::vector<VExtremumPtr> window;
    double maxLength;
    double minHeight;
    std::int32_t checkFlags;
};
