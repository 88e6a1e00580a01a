#pragma once

// Builds the plan and level zero lines of every curve while the ride streams. It follows the runs of frames
// that the curve detectors marked as curve of one side, and the runs whose weighted level exceeds 1 mm on one
// side; frames inside an open run are held back, and a closed run goes to the zero-line builder. A curve cut
// by the start or the end of the ride is completed by mirroring first.

#include <array>
#include <cstdint>
#include <deque>
#include <limits>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VFrameRun.h"

// Whoever fits the zero line of one curve's frames: the track situation of the ride.
class VCurveZeroLineBuilder
{
public:
    virtual ~VCurveZeroLineBuilder() = default;
    virtual void BuildPlanZeroLine(const VFrameRun& run, std::int32_t side, bool passport) = 0;
    virtual void BuildLevelZeroLine(const VFrameRun& run, std::int32_t side, bool passport) = 0;
};

class VZeroLineCreator : public VDetectorNode<VKespParameterPtr, VKespParameterPtr>
{
public:
    // Frames of a level run inside a curve of its side beyond which the level run counts.
    static constexpr std::size_t MIN_LEVEL_CURVE_FRAMES = 50;
    // mm
    static constexpr double LEVEL_RUN_THRESHOLD = 1;

    explicit VZeroLineCreator(VCurveZeroLineBuilder& builder);

    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;
    // End of the ride: the open runs close, those reaching the last frame completed at their end.
    void Flush() override;

private:
    void CloseCurve(VFrameRun& run, std::int32_t side);
    void CloseLevel(VFrameRun& run, std::int32_t side);
    // Mirrors a run cut by the first or the last frame of the ride; true when it did.
    bool CompleteCut(VFrameRun& run, const wchar_t* what);
    void Release();

    VCurveZeroLineBuilder& builder;
    std::deque<VKespParameterPtr> window;
    VFrameRun curveLeft;
    VFrameRun curveRight;
    VFrameRun levelLeft;
    VFrameRun levelRight;
    double firstCoord = std::numeric_limits<double>::max();
    double lastCoord = std::numeric_limits<double>::max();
};
