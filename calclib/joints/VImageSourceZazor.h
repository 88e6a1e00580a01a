#pragma once

// The rail-gap camera pictures of a side, asked for by the ride's machine and session and the odometer count of the
// frame plus the camera's shift. In shift-step mode the source keeps its frame and steps the shift, so that the
// user can find the picture of a gap and keep the shift for later rides (CommitShift).

#include "calclib/joints/VRideImageSource.h"

class VImageSourceZazor : public VRideImageSource
{
public:
    // Side -1 the left rail, any other the right one. Connects to the camera of the side served and loads the
    // frame; network failures are raised as system errors, a shift or scale that is no number as the option's error.
    VImageSourceZazor(std::shared_ptr<VDataSet> ride, std::uint64_t index, std::int32_t side, bool shiftStep,
                      std::chrono::milliseconds limit = IMAGE_EXCHANGE_LIMIT);

    // Goes to the frame without checks and loads, in either mode.
    void SetFrame(std::uint64_t frame);

    std::wstring GetImageName() const override;
    std::wstring GetPositionText() const override { return PositionText(L"Выход за границы проезда"); }
    std::wstring GetCaption() const override;
    bool HasRuler() const override { return true; }
    double GetScale() const override { return scale; }
    bool GetOrientation() const override { return horizontal; }
    void StepBack() override;
    void StepForward() override;
    // With UPDATE_CAMERA_SHIFT "Да", the shift goes into the option of the side and speed sign, and the options
    // are written to their file.
    void CommitShift() override;
    void GoToFrame(std::int64_t frame) override;

    std::int32_t GetShift() const { return shift; }

private:
    void Load() override;
    std::wstring ShiftKey() const;

    bool shiftStep;
    std::int32_t requestedSide;
    std::int32_t side;
    std::int32_t speedSign;
    double scale = 1;
    bool horizontal = false;
    std::int32_t shift = 0;
};
