#pragma once

// One run of consecutive frames of a curve (a circular part, a transition, a ramp-mismatch stretch, the whole
// curve) as the curve checks of the detectors read it: the frame run of the overstep model with its nine points
// per frame, filled from the chain's frame records, and the searches the checks need beyond the run's own: the
// stretches where the unbalanced acceleration or its rise rate breaks its norm, the switch-curve test and the
// wear oversteps of the curve.
//
// The curve calculator of a marked curve (VCurveCalc of the situation) works on a ride's data set; this one works
// on the frames streaming through the chain.

#include <deque>
#include <vector>

#include "calclib/detectors/VGaugeSituation.h"
#include "calclib/overstep/VAnpFrameRun.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/signal/VExcess.h"

class VCurveFrameCalc : public VAnpFrameRun
{
public:
    // The nine points of a frame in the order of VAnpFrameRecord; the extractors follow the options.
    static VAnpFrameRecord MakeRecord(const VKespParameter& frame);

    void Add(const VKespParameter& frame) { Add(MakeRecord(frame)); }
    void Add(const VAnpFrameRecord& record);
    void Clear();

    // Coordinates of the first, last and middle (index count / 2) rows; the run must not be empty.
    double GetFirstCoord() const { return GetFirst().GetCoord(); }
    double GetLastCoord() const { return GetLast().GetCoord(); }
    double GetMiddleCoord() const { return GetMiddle().GetCoord(); }
    // |first - last| coordinate; 0 for an empty run.
    double GetLength() const { return GetRunLength(); }
    // The situation's speeds over the closed span of the run.
    VSpeeds GetSpeeds(const VOverstepSituation& situation) const { return GetSpeedsOverSpan(situation); }
    // The spread of the model acceleration that the zero lines give along the run.
    double GetModelAnpRange(VSpeedCategory category, const VOverstepSituation& situation) const
    {
        return GetTapMismatch(category, situation);
    }

    // Stretches of at least 10 m where the signed acceleration of the category, at each row's own speed, is
    // above the norm with margin on the plan radius; rows without a speed or corrupt for the category are left
    // out. A stretch that reaches the last row counts as well.
    std::vector<VExcessPtr> GetAnpExcesses(VSpeedCategory category, const VOverstepSituation& situation) const;
    // Stretches of at least 10 m where psi, over the PSI_BASE window centred on each row, is above the norm of
    // the category; a row whose window is incomplete or touches a corrupt row is left out, and an unset speed
    // gives psi 0.
    std::vector<VExcessPtr> GetPsiExcesses(VSpeedCategory category, const VOverstepSituation& situation) const;

    // Shorter than 30 m with a switch within 10 m of the run; the answer is kept until the run changes.
    bool IsSwitchCurve(const VOverstepSituation& situation) const;

    // Wear stretches above the wear norm of the degree (4 or 0), of the wear point or of the PPR wear point, and
    // above 15 mm of the wear point; a corrupt wear point ends a stretch.
    std::vector<VExcessPtr> GetWearExcesses(const VOverstepSituation& situation, const VGaugeSituation& track,
                                            std::size_t degree) const;
    std::vector<VExcessPtr> GetPprWearExcesses(const VOverstepSituation& situation, const VGaugeSituation& track,
                                               std::size_t degree) const;
    std::vector<VExcessPtr> GetWearOver15Excesses() const;
    // The wear oversteps of the curve: the most severe candidates that overlap no other selected one, most severe
    // first, then one summary wear overstep per kilometre and division that holds a restricting one.
    std::deque<VBasicOverstepPtr> GetWearOversteps(const VOverstepSituation& situation,
                                                   const VGaugeSituation& track) const;

private:
    std::vector<VExcessPtr> WearExcesses(std::size_t point, const VOverstepSituation& situation,
                                         const VGaugeSituation& track, std::size_t degree) const;

    mutable bool switchCurveKnown = false;
    mutable bool switchCurve = false;
};
