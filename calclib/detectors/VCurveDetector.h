#pragma once

// Finds curves of the plan in the measured curvature while the ride streams. Frames whose curvature lies
// beyond the detection threshold on the detector's side, and which no other curve detector has marked, form a
// run; when the run ends it is judged by its turn angle, radius and length, by the passport and by whether it
// is cut by the start or the end of the ride. The frames of a curve get the detector's side as their curve
// side, and its two ends get the way markers of a curve start and end.

#include <cstdint>
#include <deque>

#include "calclib/detectors/VDetectorNode.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VFrameRun.h"

// Turn angle of a run of frames, radians: the change of the course when the course is used and good at both
// ends, else the integral of the curvature over the coordinate.
double GetTurnAngle(const VFrameRun& run);
// The first or else the last frame of a run has a curvature beyond twice the threshold: the run is cut by the
// start or the end of the ride (strict comparisons, whatever the side).
bool IsCutCurveRun(const VKespParameter& first, const VKespParameter& last, double threshold);
// Curvature threshold of the detection: the high one on a ride with special speed categories.
double CurveDetectionThreshold();
// Minutes of arc of the curve angle limit; the higher limit off high-speed track.
double CurveAngleLimitMinutes(bool fast);
// |angle| (radians) above the limit in minutes cut to whole minutes; the half limit halves the minutes first.
bool ExceedsAngleLimit(double angle, double limitMinutes);
bool ExceedsHalfAngleLimit(double angle, double limitMinutes);
// Angle as degrees, minutes and seconds: "-1°2'3.5"".
std::wstring FormatCurveAngle(double angle);

class VCurveDetector : public VDetectorNode<VKespParameterPtr, VKespParameterPtr>
{
public:
    // side: -1 or 1; passportCheck: a passport curve of the side over the run makes it a curve.
    VCurveDetector(std::int32_t side, bool passportCheck);

    void Put(const VKespParameterPtr& frame) final { Take(VKespParameterPtr(frame)); }
    void Take(VKespParameterPtr&& frame) override;
    // The run open at the end of data is judged as cut by the end of the ride, without way markers.
    void Flush() override;

private:
    enum class VRunEnd
    {
        Inside,
        EndOfData
    };
    void Evaluate(VRunEnd end);

    std::int32_t side;
    bool passportCheck;
    double threshold;
    VFrameRun run;
};
