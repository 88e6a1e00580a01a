/*
 * Frames pass through Put into one running stretch as long as exactly one of plan and level is a
 * transition and the other is circular. The first frame that breaks this, or Clear, has Evaluate
 * measure the stretch and then empties it. Evaluate runs the same pair of tests for each category
 * and emits an overstep for every condition met.
 */
#include "calclib/detectors/VAnpOverstepDetectorOld.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VAnpOverstep.h"
#include "calclib/overstep/VPsiOverstep.h"

namespace
{
constexpr std::int32_t TRANSITION = 2;
constexpr std::int32_t CIRCULAR = 3;
// Stretches of at most this length are not evaluated, m.
constexpr double SHORTEST_STRETCH = 20;
// Added to the greatest acceleration before it is tested, m/s².
constexpr double ANP_ADDEND = 0.02;
constexpr VSpeedCategory PASSENGER = 0;
constexpr VSpeedCategory TALGO = 10;
} // namespace

VAnpOverstepDetectorOld::VAnpOverstepDetectorOld(const VOverstepSituation& situation, const VCurveSituation& curves)
    : VDetectorNode(L"VAnpOverstepDetectorOld", L"Необработанные данные на выходе"), situation(situation), curves(curves)
{
}

void VAnpOverstepDetectorOld::Put(const VKespParameterPtr& frame)
{
    const double x = frame->absCoord;
    const std::int32_t level = curves.GetCurveLevelKind(x);
    const std::int32_t plan = curves.GetCurvePlanKind(x);
    if ((level == TRANSITION && plan == CIRCULAR) || (level == CIRCULAR && plan == TRANSITION))
    {
        stretch.Add(*frame);
        return;
    }
    // Evaluate reads the stretch, so it must run before the stretch is emptied. With nothing
    // gathered it returns at once, so ordinary frames cost little.
    Evaluate();
    stretch.Clear();
}

zel::interval<double> VAnpOverstepDetectorOld::HeldSpan() const
{
    // The lower bound lies above the upper one because an empty stretch has no coordinates to
    // give.
    if (stretch.IsEmpty())
        return zel::interval<double>(1, 0);
    const double a = stretch.GetFirstCoord();
    const double b = stretch.GetLastCoord();
    // The ends are ordered here because a ride towards falling coordinates has its first frame at
    // the greater coordinate.
    return zel::interval<double>(std::min(a, b), std::max(a, b), true, true);
}

void VAnpOverstepDetectorOld::Clear()
{
    Evaluate();
    stretch.Clear();
}

void VAnpOverstepDetectorOld::Evaluate()
{
    if (stretch.IsEmpty() || !(stretch.GetLength() > SHORTEST_STRETCH))
        return;
    // A stretch of 25.8 m is tested as 25 m for the rise rate and as 45 m for the acceleration.
    const double length = std::floor(stretch.GetLength());
    const auto test = [&](VSpeedCategory category, const VOverstepCondition& anpCondition,
                          const VOverstepCondition& psiCondition, auto makeAnp, auto makePsi)
    {
        const double anp = stretch.GetMaxAnp(category, situation).value;
        if (anpCondition.Test(std::fabs(anp + ANP_ADDEND), length + SHORTEST_STRETCH))
            Emit(makeAnp());
        const double psi = stretch.GetMaxPsi(category, situation).value;
        if (psiCondition.Test(std::fabs(psi), length))
            Emit(makePsi());
    };
    // The makers run only when their condition is met, so no overstep is built for a stretch that
    // passes.
    test(
        PASSENGER, VAnpConditionOld(), VPsiConditionOld(),
        [&] { return boost::make_shared<VAnpOverstepOld>(stretch, situation); },
        [&] { return boost::make_shared<VPsiOverstepOld>(stretch, situation); });
    if (VDetectOptions::Instance().IsInstructionCP617() && stretch.GetSpeeds(situation).HasSpeed(TALGO))
        test(
            TALGO, VAnpConditionTalgo(), VPsiConditionTalgo(),
            [&] { return boost::make_shared<VAnpOverstepTalgo>(stretch, situation); },
            [&] { return boost::make_shared<VPsiOverstepTalgo>(stretch, situation); });
}
