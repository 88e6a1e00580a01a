#pragma once

// The linear-camera frames recorded with a ride, from the linear-video server of the side that filmed the rail.

#include "calclib/joints/VRideImageSource.h"

class VImageSourceLV : public VRideImageSource
{
public:
    // Side -1 the left rail, any other the right one. Connects to the server of the side served and loads the
    // frame; network failures are raised as system errors.
    VImageSourceLV(std::shared_ptr<VDataSet> ride, std::uint64_t index, std::int32_t side,
                   std::chrono::milliseconds limit = IMAGE_EXCHANGE_LIMIT);

    std::wstring GetImageName() const override;
    std::wstring GetPositionText() const override { return PositionText(L"Выход за пределы проезда"); }

private:
    void Load() override;

    std::int32_t side;
    std::int32_t fileCode;
    std::int32_t frameCode;
};
