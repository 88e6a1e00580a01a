#pragma once

// The frame records of a stored ride for a processing chain that runs over its frames (VDataSet::GetFrameRecord
// makes one at a time through a source of its own). The source looks up the series of the record's channels once,
// when it is made, so the data set must outlive it and keep the parameters it has loaded, and their series, as
// they are while the source is used. The records' blocks are reused as the chain lets records go.
//
// Each channel slot takes the check of its series value at the frame when the code is loaded, and then, when its
// bit is not 0 and the slot reports corrupt, ORs the bit into the record's corrupt word; a code not loaded leaves
// its slot as a new record has it (a gap slot then holds -1, valid). A bit is never cleared.

#include <cstdint>
#include <vector>

#include "calclib/dataset/VDataSet.h"
#include "calclib/params/VKespParameter.h"

class VFrameRecordSource
{
public:
    explicit VFrameRecordSource(VDataSet& dataSet);

    // The record of frame i (below the frame count). Range errors of a series shorter than the ride pass on.
    VKespParameterPtr Make(const VAprinfo& aprinfo, std::uint64_t i) const;

private:
    template <class Series> struct VChannel
    {
        std::int32_t code;
        std::uint32_t bit;
        // Null when the code is not loaded.
        const Series* series;
    };
    using VFloatChannel = VChannel<VParameter>;
    using VDoubleChannel = VChannel<VDoubleParameter>;
    using VUlongChannel = VChannel<VUlongParameter>;
    using VGapChannel = VChannel<std::vector<VZazor>>;

    template <class Slot, class Channel> static void Fill(Slot& slot, std::uint32_t& word, const Channel& channel,
                                                          std::uint64_t i);
    static void FillGap(VConstValueChecker& slot, std::uint32_t& word, const VGapChannel& channel, std::uint64_t i);
    void FillPlace(VKespParameter& frame, const VAprinfo& aprinfo, std::uint64_t i) const;
    void FillChannels(VKespParameter& frame, std::uint64_t i) const;
    void FillMarksAndTimes(VKespParameter& frame, std::uint64_t i) const;

    VDataSet& dataSet;
    const VUlongParameter& dpp;
    std::vector<VFloatChannel> mainChannels;
    std::vector<VDoubleChannel> gpsChannels;
    std::vector<VFloatChannel> pprChannels;
    std::vector<VGapChannel> pprGapChannels;
    std::vector<VFloatChannel> temperatureChannels;
    std::vector<VGapChannel> gapChannels;
    std::vector<VUlongChannel> pprCodeChannels;
    std::vector<VFloatChannel> jaggyChannels;
    const VSidewayList* sideways;
    const VUlongParameter* localTime;
    const VUlongParameter* rideTime;
    std::uint32_t startTime;
};
