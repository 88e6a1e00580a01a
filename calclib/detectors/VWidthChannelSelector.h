#pragma once

// Watches the two gauge channels of the car (front and back) and names, when it is destroyed, the one the
// least loaded by several criteria: the car's orientation, the first 5000 frames, the whole ride, the first
// curve and all curves. Frames pass unchanged.

#include <cstdint>
#include <map>
#include <optional>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/params/VKespParameter.h"

class VWidthChannelSelector : public VQueuedDataProcessor<VKespParameterPtr, VKespParameterPtr>
{
public:
    // Frames of the ride and frames in curves that the limited statistics take.
    static constexpr std::uint64_t FIRST_FRAMES = 5000;
    static constexpr std::uint64_t FIRST_CURVE_FRAMES = 2500;

    // Good values and their sum, per channel code.
    struct VStatistic
    {
        std::map<std::int32_t, std::pair<std::uint64_t, double>> channels;
        void Add(std::int32_t code, double value);
        // The code of the smallest mean, the lower code on a tie; none without any good value.
        std::optional<std::int32_t> LeastLoaded() const;
    };

    VWidthChannelSelector() = default;
    VWidthChannelSelector(const VWidthChannelSelector&) = delete;
    VWidthChannelSelector& operator=(const VWidthChannelSelector&) = delete;
    ~VWidthChannelSelector() override;

    void Put(const VKespParameterPtr& frame) override;

    std::int32_t GetOrientationChannel() const { return orientationChannel; }
    const VStatistic& GetWholeRide() const { return wholeRide; }
    const VStatistic& GetFirstFrames() const { return firstFrames; }
    const VStatistic& GetAllCurves() const { return allCurves; }
    const VStatistic& GetFirstCurve() const { return firstCurve; }

private:
    std::uint64_t frames = 0;
    std::uint64_t curveFrames = 0;
    std::int32_t orientationChannel = 0;
    VStatistic wholeRide;
    VStatistic firstFrames;
    VStatistic allCurves;
    VStatistic firstCurve;
};
