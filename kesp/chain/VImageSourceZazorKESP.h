#pragma once

// The picture of a rail gap from the rail-gap camera of one side, for the image viewer: the camera server is asked
// for the picture at a position of its odometer (in counts, plus the side's shift) with the 1024-byte image
// request. Every step of the exchange ends within a time limit; still, the source blocks its caller while it waits,
// so it is made and stepped off the user-interface thread.

#include <cstdint>
#include <string>

#include "calclib/joints/VImageSource.h"

class VImageSourceZazorKESP : public VImageSource
{
public:
    // Directions are 1, -1, or 0 when not given; side -1 left, 1 right. Connects to the camera of the side (of the
    // other side when the car runs against its orientation) and asks for the first picture. Raises the option error
    // for a shift or scale that is no number and a runtime error when the camera cannot be reached.
    VImageSourceZazorKESP(std::int32_t movementDirection, std::int32_t carOrientation, std::int32_t side,
                          std::int32_t position);

    // Asks the camera for the picture at shift + position; it becomes the current picture. A failed read or a
    // missing picture is logged at error level and leaves the current picture.
    void RequestImage();

    // "zazor_<position>_left" or "…_right" after the side asked for.
    std::wstring GetImageName() const override;
    std::wstring GetCoordText() const override { return L"Недоступно"; }
    std::wstring GetPositionText() const override { return std::to_wstring(position); }
    std::wstring GetDateText() const override { return L"Вернуть текущую дату"; }
    std::wstring GetWayText() const override { return L"Недоступно"; }
    std::wstring GetInfoText() const override { return L"Недоступно"; }
    bool CanStep() const override { return true; }
    double GetScale() const override { return scale; }
    bool GetOrientation() const override { return horizontal; }
    // Five counts back or forward, then the picture there.
    void StepBack() override;
    void StepForward() override;
    void Close() override {}
    std::int64_t GetFrameIndex() const override { return -1; }
    void GoToFrame(std::int64_t) override {}

    std::int32_t GetCameraSide() const { return cameraSide; }
    std::int32_t GetShift() const { return shift; }

private:
    // Empty in this source: the texts of the request record.
    std::wstring textA;
    std::wstring textB;
    std::int32_t movementDirection;
    std::int32_t carOrientation;
    std::int32_t position;
    std::int32_t cameraSide;
    std::int32_t side;
    double scale = 1;
    bool horizontal = false;
    std::int32_t shift = 0;
};
