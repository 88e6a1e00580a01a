#pragma once

// The whole-curve checks of ЦДИ-436/р. The frames of the curve now passed on each side are gathered (a frame on
// a plan or level zero line of side -1 joins the left curve, of side +1 the right one; a frame of an S-shaped
// joint joins both); when a frame leaves a side's curve, that curve is evaluated at once: the averaged and the
// horizontal unbalanced acceleration, its rise rate, the superelevation ramps and their mismatch with the plan,
// the level checks, the gauge on transitions, the curve information records, the curve's wear and the gauge
// difference; the restricting results of each kilometre and division of the curve are joined into one summary
// curve overstep. At the end of data each curve still gathered is evaluated when the plan zero line has more
// than one vertex under it. A section boundary evaluates nothing: a curve is held, and told as the held span,
// until its last frame has passed, over as many kilometres as it runs.

#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "calclib/detectors/VCurveFrameCalc.h"
#include "calclib/detectors/VCurveSituation.h"
#include "calclib/detectors/VDetectorSituation.h"
#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/detectors/VHeldOversteps.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/params/VKespParameter.h"

class VSummaryCurveOverstepDetector : public VQueuedDataProcessor<VKespParameterPtr, VBasicOverstepPtr>,
                                      public VHeldOversteps
{
public:
    // The lookups are referred to, not copied: they must outlive the detector.
    VSummaryCurveOverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track,
                                  const VDetectorSituation& lookups, const VCurveSituation& curves);

    void Put(const VKespParameterPtr& frame) override;
    // End of data.
    void Clear() override;
    // The frames of the curves gathered on either side.
    zel::interval<double> HeldSpan() const override;
    // One of those the last Clear gave: the curve it evaluated was still gathered, and the end may have cut it short.
    bool CutByEnd(const VBasicOverstep& overstep) const override;

    // The evaluation of one curve's frames, side -1 or +1; its oversteps go to the output.
    void Evaluate(const std::deque<VKespParameterPtr>& frames, std::int32_t side);

private:
    struct VCurveCuts
    {
        std::vector<VCurveFrameCalc> planCircles;
        std::vector<VCurveFrameCalc> levelCircles;
        std::vector<VCurveFrameCalc> planTransitions;
        std::vector<VCurveFrameCalc> levelTransitions;
        std::vector<VCurveFrameCalc> mismatches;
        VCurveFrameCalc whole;
    };

    VCurveCuts Cut(const std::deque<VKespParameterPtr>& frames, std::int32_t side) const;
    void EvaluateAverageAnp(const VCurveCuts& cuts, const std::set<VSpeedCategory>& categories,
                            std::vector<VBasicOverstepPtr>& summary);
    void EvaluateRamps(const VCurveCuts& cuts, const std::set<VSpeedCategory>& categories,
                       std::vector<VBasicOverstepPtr>& summary);
    void EvaluateWholeCurve(const VCurveCuts& cuts, const std::set<VSpeedCategory>& categories,
                            std::vector<VBasicOverstepPtr>& summary);
    void EvaluateLevel(const std::deque<VKespParameterPtr>& frames, std::vector<VBasicOverstepPtr>& summary);
    void EvaluateGauge(const std::deque<VKespParameterPtr>& frames, bool difference);
    void EmitSummaries(std::vector<VBasicOverstepPtr>& summary);
    void EmitCurveInfo(const VCurveCuts& cuts);
    void EvaluateQueue(std::deque<VKespParameterPtr>& frames, std::int32_t side);
    // Hands the overstep on, noting it among those cut by the end during Clear.
    void Give(const VBasicOverstepPtr& overstep);

    const VOverstepSituation& situation;
    const VGaugeSituation& track;
    const VDetectorSituation& lookups;
    const VCurveSituation& curves;
    std::deque<VKespParameterPtr> left;
    std::deque<VKespParameterPtr> right;
    bool ending = false;
    std::vector<VBasicOverstepPtr> cutByEnd;
};
