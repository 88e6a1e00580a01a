#pragma once

// The rail-joint frames of the joint-step server of a side: the frame found by the ride's odometer count plus the
// side's shift, with the vertical and horizontal step of the joint that the server measured.

#include "calclib/joints/VRideImageSource.h"

class VImageSourceJoint : public VRideImageSource
{
public:
    // Side -1 the left rail, any other the right one. Connects to the server of the side served and loads the
    // frame; network failures are raised as system errors, a shift that is no integer as the option's error.
    VImageSourceJoint(std::shared_ptr<VDataSet> ride, std::uint64_t index, std::int32_t side,
                      std::chrono::milliseconds limit = IMAGE_EXCHANGE_LIMIT);

    std::wstring GetImageName() const override;
    std::wstring GetPositionText() const override { return PositionText(L"Выход за пределы проезда"); }

    // What the server gave with the last picture: whether one came, its odometer count and the joint's steps in
    // thousandths of a millimetre.
    bool IsLoaded() const { return loaded; }
    std::uint32_t GetAnsweredDpp() const { return answeredDpp; }
    std::uint32_t GetVerticalStep() const { return verticalStep; }
    std::uint32_t GetHorizontalStep() const { return horizontalStep; }

private:
    void Load() override;

    std::int32_t side;
    std::int32_t shift = 0;
    bool loaded = false;
    std::uint32_t answeredDpp = 0;
    std::uint32_t verticalStep = 0;
    std::uint32_t horizontalStep = 0;
};
