#pragma once

// The frames of the PPR rail-profile machine recorded with a ride, from the PPR machine server; or, for the on-board
// program's overstep lists, the one frame of an overstep. A load that fails is logged and the source stays usable.

#include "calclib/joints/VRideImageSource.h"

class VBasicOverstep;

class VImageSourcePPR : public VRideImageSource
{
public:
    // Kind 0 asks for pictures. With an empty address or port the source logs it and stays unconnected.
    VImageSourcePPR(std::shared_ptr<VDataSet> ride, std::uint16_t kind, std::uint64_t index,
                    std::chrono::milliseconds limit = IMAGE_EXCHANGE_LIMIT);
    // The frame of the overstep, loaded once; the source does not move.
    VImageSourcePPR(std::shared_ptr<VDataSet> ride, std::uint16_t kind, std::shared_ptr<const VBasicOverstep> overstep,
                    std::chrono::milliseconds limit = IMAGE_EXCHANGE_LIMIT);

    std::wstring GetImageName() const override;
    std::wstring GetPositionText() const override;
    std::wstring GetDppText() const override;
    std::wstring GetDateText() const override;
    std::wstring GetDirectionText() const override;
    std::wstring GetCaption() const override;
    void StepBack() override;
    void StepForward() override;
    void GoToFrame(std::int64_t frame) override;

private:
    bool Connect();
    void Load() override;
    void Fetch(std::uint32_t file, std::uint32_t frame);

    std::uint16_t kind;
    std::shared_ptr<const VBasicOverstep> overstep;
};
