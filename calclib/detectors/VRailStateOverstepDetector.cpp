/*
 * Turns per-frame points into oversteps. The acceleration and wear detectors feed their finders a
 * point together with its condition, then empty the finder's queue and drop the stretches that are
 * too short. The profile detector holds back a wave of one sign and judges it as a whole when the
 * sign changes. These three need Flush after the last Put, because what is still open then is
 * closed only there, while the fallback detector emits straight from Put.
 */
#include "calclib/detectors/VRailStateOverstepDetector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <boost/make_shared.hpp>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VAccelerationOverstep.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/signal/VRangeCondition.h"

namespace
{
// The absolute difference keeps the length positive when coordinates fall along the ride. The
// excess must hold at least one point.
double Span(const VExcess& excess)
{
    return std::fabs(excess.points.back().coord - excess.points.front().coord);
}

// The degree parameter of the wear norm condition.
constexpr std::size_t WEAR_NORM_DEGREE = 4;
constexpr double WEAR_SHORTEST_436 = 5; // m
constexpr double PROFILE_SHORTEST = 5;  // m
} // namespace

VAccelerationOverstepDetector::VAccelerationOverstepDetector(const VOverstepSituation& situation)
    : VDetectorNode(L"VAccelerationOverstepDetector"), situation(situation)
{
}

void VAccelerationOverstepDetector::Put(const VAccelerationPoints& points)
{
    const double x = points.horizontal.coord;
    const VSpeeds speeds = situation.GetSpeeds(x);
    const bool inCurve = situation.GetPlanZeroLine(x) != 0;
    if (ENABLE_ACCELERATIONS_VERTICAL_DETECTOR::Instance().GetValue())
    {
        verticalFinder.PutAcceleration(points.vertical, VAccelerationVerticalCondition(speeds), points.profile);
        TakeVertical();
    }
    // A plan zero line other than 0 marks a curve, and there the horizontal point is not put at
    // all.
    if (!inCurve)
        horizontalFinder.PutAcceleration(points.horizontal, VAccelerationHorizontalCondition(speeds), points.plan);
    TakeHorizontal();
}

void VAccelerationOverstepDetector::Flush()
{
    // The finders are flushed before their queues are taken, otherwise the last stretches would
    // stay behind in them.
    verticalFinder.Flush();
    horizontalFinder.Flush();
    TakeVertical();
    TakeHorizontal();
}

void VAccelerationOverstepDetector::TakeVertical()
{
    const double shortest = ACCELERATION_LENGTH::Instance().GetValue();
    // The comparison is strict: a stretch exactly ACCELERATION_LENGTH long gives nothing. Pop runs
    // for short stretches too, so the queue always ends up empty.
    for (; !verticalFinder.IsEmpty(); verticalFinder.Pop())
        if (Span(*verticalFinder.Front()) > shortest)
            Emit(boost::make_shared<VAccelerationVerticalOverstep>(*verticalFinder.Front(), situation));
}

void VAccelerationOverstepDetector::TakeHorizontal()
{
    const double shortest = ACCELERATION_LENGTH::Instance().GetValue();
    for (; !horizontalFinder.IsEmpty(); horizontalFinder.Pop())
        if (Span(*horizontalFinder.Front()) > shortest)
            Emit(boost::make_shared<VAccelerationHorizontalOverstep>(*horizontalFinder.Front(), situation));
}

VWearOverstepDetector::VWearOverstepDetector(const VOverstepSituation& situation, const VGaugeSituation& track)
    : VDetectorNode(L"VWearOverstepDetector"), situation(situation), track(track)
{
}

void VWearOverstepDetector::Put(const VPoint& point)
{
    const double x = point.coord;
    // Built anew for each point, since speeds, radius and wear class all depend on the coordinate.
    const VWearCondition norm(WEAR_NORM_DEGREE, situation.GetSpeeds(x), situation.GetPlanRadius(x),
                              track.GetAprinfoWearClass(x));
    normFinder.PutChecked(point, norm);
    const VRangeCondition display(
        zel::interval<double>(DISPLAY_WEAR_RANGE::Instance().GetValue(), DBL_MAX, false, true),
        zel::interval<double>(0, DBL_MAX));
    // The negated norm keeps the two finders apart: wear that meets the norm condition goes to
    // normFinder alone and is not shown a second time.
    displayFinder.PutChecked(point, VAllOfCondition(display, VNotCondition<VWearCondition>(norm)));
    Detect();
}

void VWearOverstepDetector::Flush()
{
    normFinder.Flush();
    displayFinder.Flush();
    Detect();
}

void VWearOverstepDetector::Detect()
{
    const double normShortest = IsInstruction436() ? WEAR_SHORTEST_436 : 0;
    const bool showAll = VDetectOptions::Instance().GetVar(L"SHOW_WEAR_OVER_15MM").ValueIs(L"Да");
    // The option lifts the minimum length for displayed wear only; stretches above the norm keep
    // theirs, 5 m under instruction 436 and otherwise 0.
    const double displayShortest = showAll ? 0 : normShortest;
    for (auto [finder, shortest] : {std::pair{&normFinder, normShortest}, std::pair{&displayFinder, displayShortest}})
        for (; !finder->IsEmpty(); finder->Pop())
        {
            const VExcessPtr& excess = finder->Front();
            // Here a stretch of exactly the shortest length passes, unlike in the acceleration
            // checks. One invalid point rejects the whole stretch.
            if (OverstepLengthMetres(excess->points.front().coord, excess->points.back().coord) >= shortest &&
                PointDequeAllValid(excess->points))
                Emit(boost::make_shared<VWearOverstep>(excess, 0, situation));
        }
}

VProfileOverstepDetector::VProfileOverstepDetector(const VOverstepSituation& situation)
    : VDetectorNode(L"VProfileOverstepDetector"), situation(situation)
{
}

void VProfileOverstepDetector::Put(const VPoint& point)
{
    // Zero counts as positive: 3, 0, 2 is one wave, while -1, 0 is cut between the two points.
    const auto sign = [](const VPoint& p) { return p.value >= 0 ? 1 : -1; };
    // The old wave is judged and cleared before the point is stored, so the point opens the next
    // wave.
    if (!wave.empty() && sign(point) != sign(wave.back()))
        Evaluate();
    wave.push_back(point);
}

void VProfileOverstepDetector::Flush()
{
    Evaluate();
}

void VProfileOverstepDetector::Evaluate()
{
    if (wave.empty())
        return;
    // Fresh finders for each wave, one per norm kind, so that no stretch can reach across a change
    // of sign.
    VFindExcess finders[3];
    for (const VPoint& point : wave)
    {
        const VSpeeds speeds = situation.GetSpeeds(point.coord);
        for (std::int32_t kind = 0; kind < 3; ++kind)
            finders[kind].PutChecked(point, VJaggyProfileCondition(kind, speeds));
    }
    VExcessPtr worst;
    double worstExtreme = 0;
    for (VFindExcess& finder : finders)
        for (; !finder.IsEmpty(); finder.Pop())
        {
            const VExcessPtr& excess = finder.Front();
            if (Span(*excess) < PROFILE_SHORTEST || !PointDequeAllValid(excess->points))
                continue;
            // Both ends are needed because a wave may be negative: with values from -12 to -7 the
            // extreme is 12, not 7.
            const double extreme =
                std::max(std::fabs(PointDequeMaxValue(excess->points)), std::fabs(PointDequeMinValue(excess->points)));
            // On equal extremes the stretch found first stays, so the lower kind wins. The pointer
            // is copied because Pop removes the queue's own entry.
            if (!worst || extreme > worstExtreme)
                worst = excess, worstExtreme = extreme;
        }
    if (worst)
        Emit(boost::make_shared<VProfileOverstep>(worst->points, wave.front(), wave.back(), situation));
    // Cleared only after the overstep is made, which still reads the wave's first and last points.
    wave.clear();
}

VFallbackOverstepDetector::VFallbackOverstepDetector(int group, std::uint32_t kind, const VOverstepSituation& situation,
                                                     const VDetectorSituation& lookups)
    : group(group), kind(kind), situation(situation), lookups(lookups)
{
}

void VFallbackOverstepDetector::Put(const VPoint& point)
{
    kilometres.push_back(lookups.GetKmIndex(point.coord));
    if (kilometres.size() > 2)
        kilometres.pop_front();
    // Indexes 12, 12, 13 give one mark, at the frame that brought 13. The very first frame has
    // nothing to be compared with and gives none.
    if (kilometres.size() == 2 && kilometres.front() != kilometres.back())
        Emit(boost::make_shared<VFallbackOverstep>(point.coord, kind, group, situation));
}
