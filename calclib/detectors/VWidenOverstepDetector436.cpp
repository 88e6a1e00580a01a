/*
 * Turns the stream of gauge points into widening and narrowing oversteps, one episode at a time.
 * Put screens a point by norm, validity, first-degree bound and switch zone, then offers it to the
 * finders of the four degrees; a point that fails a check runs Flush instead. Flush closes the
 * open runs, and Detect drains the finders into one list, which JoinAndEmit sorts, merges from the
 * top degree down and sends on. After the last point the caller has to run Flush, or the episode
 * still open stays in the finders.
 */
#include "calclib/detectors/VWidenOverstepDetector436.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include <boost/make_shared.hpp>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/detectors/OverstepMerge.h"
#include "calclib/norms/NarrowNorms.h"
#include "calclib/norms/WidenNorms.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VNarrowOverstep.h"
#include "calclib/overstep/VWidenOverstep.h"
#include "calclib/signal/VRangeCondition.h"

namespace
{
// Radii up to this (m) take the passport gauge of the curve into the widening norms.
constexpr double PASSPORT_GAUGE_RADIUS = 1200;
// An excluded widening has at least this gauge, mm.
constexpr double EXCLUDED_WIDEN_GAUGE = 1543;

// The shortest overstep of degrees 1 to 3 that survives the joining, m.
double ShortestKept()
{
    return IsInstruction436() ? 2 : 1;
}

// A deviation above the bound.
bool Above(double deviation, double bound)
{
    return VRangeCondition(zel::interval<double>(bound, DBL_MAX, false, true), zel::interval<double>(0, DBL_MAX))
        .Test(deviation, 1);
}

using VExcludedMember = VAllOfCondition<VNotCondition<VWidenCondition>, VWidenCondition, VRangeCondition>;

// Three tests must hold together: the point is no widening of the degree with the passport gauge,
// is one with a passport of 0, and measures 1543 mm or more. Where the caller itself passes 0, as
// for a radius of 1300 m, the first two contradict each other and nothing counts as excluded.
VExcludedMember ExcludedMember(VDegree degree, const VSpeeds& speeds, double norm, double radius, double passport)
{
    return VExcludedMember(
        VNotCondition<VWidenCondition>(VWidenCondition(degree, speeds, norm, norm, radius, passport)),
        VWidenCondition(degree, speeds, norm, norm, radius, 0),
        VRangeCondition(zel::interval<double>(EXCLUDED_WIDEN_GAUGE, DBL_MAX, true, false),
                        zel::interval<double>(0, DBL_MAX)));
}

// Sorted by the coordinate of the worst point; equal coordinates keep their order, so a ride gives the same
// oversteps in the same order every time.
void SortByCoord(std::vector<VBasicOverstepPtr>& oversteps)
{
    std::stable_sort(oversteps.begin(), oversteps.end(),
                     [](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b)
                     { return a->GetCoord() < b->GetCoord(); });
}

template <class Overstep>
void JoinAndEmit(std::vector<VBasicOverstepPtr>& episode, const VOverstepSituation& situation, auto emit)
{
    // Put flushes at each point that fails a check, so a stretch of normal gauge arrives here
    // again and again with nothing collected.
    if (episode.empty())
        return;
    const double shortest = ShortestKept();
    SortByCoord(episode);
    // The steps run downwards so that an overstep lowered from 4 to 3 can still take part in the
    // step from 3 to 2, and then from 2 to 1. The first step passes 0 for degree 4, where the
    // others pass the shortest kept length.
    MergeDegrees<Overstep>(episode, 4, 3, 0, shortest, situation);
    MergeDegrees<Overstep>(episode, 3, 2, shortest, shortest, situation);
    MergeDegrees<Overstep>(episode, 2, 1, shortest, shortest, situation);
    for (const VBasicOverstepPtr& overstep : episode)
        emit(overstep);
}
} // namespace

VWidenOverstepDetector436::VWidenOverstepDetector436(const VOverstepSituation& situation, const VGaugeSituation& gauge)
    : VDetectorNode(L"VWidenOverstepDetector436"), situation(situation), gauge(gauge)
{
}

void VWidenOverstepDetector436::Put(const VPoint& point)
{
    const double x = point.coord;
    const double norm = situation.GetWidenNorm(x);
    // Gauge below the norm cannot be a widening; testing it first spares the remaining lookups for
    // such points.
    if (norm > point.value)
        return Flush();
    const VSpeeds speeds = situation.GetSpeeds(x);
    const double radius = situation.GetPlanRadius(x);
    // A radius of exactly 1200 m still takes the passport gauge; above it, 0 tells the norms that
    // there is none.
    const double passport = radius <= PASSPORT_GAUGE_RADIUS ? gauge.GetWidthNormRounded(x) : 0;
    if (!point.IsValid())
        return Flush();
    const VWidenNormRow& firstDegreeNorm = firstDegree.Get(
        speeds, norm, radius, [&]() -> const VWidenNormRow& { return FindWidenNorm(1, speeds, norm, radius); });
    // The deviation is measured from the norm of the place: a gauge of 1530 mm on a norm of 1520
    // mm enters as 10 and has to exceed the left bound of degree 1.
    if (!Above(point.value - norm, firstDegreeNorm.widening.left))
        return Flush();
    if (!gauge.IsOffSwitchZone(x))
        return Flush();
    if (SHOW_EXCLUDED_WIDENS::Instance().GetValue())
        excludedFinder.PutChecked(point, VAnyOfCondition(ExcludedMember(3, speeds, norm, radius, passport),
                                                         ExcludedMember(2, speeds, norm, radius, passport)));
    // Each finder judges the point by its own degree, so one point can belong to several runs at
    // once. The overlap is resolved only when the episode is joined.
    for (VDegree degree = 4; degree >= 1; --degree)
        finders[degree - 1].PutChecked(point, VWidenCondition(degree, speeds, norm, norm, radius, passport));
}

// The finders are all closed before Detect reads them, so that the runs of one episode are joined
// together and none is carried into the next.
void VWidenOverstepDetector436::Flush()
{
    for (VDegree degree = 4; degree >= 1; --degree)
        finders[degree - 1].Flush();
    excludedFinder.Flush();
    Detect();
}

void VWidenOverstepDetector436::Detect()
{
    std::vector<VBasicOverstepPtr> episode;
    const double shortest = ShortestKept();
    for (; !excludedFinder.IsEmpty(); excludedFinder.Pop())
    {
        const VExcessPtr& excess = excludedFinder.Front();
        // Degree 0 takes no part in the merging steps, so the length limit is applied here. It is
        // strict: under ЦДИ-436/р a length of 2 m is dropped.
        if (OverstepLengthMetres(excess->points.front().coord, excess->points.back().coord) > shortest)
            episode.push_back(boost::make_shared<VWidenOverstep>(excess, 0, situation));
    }
    // The excluded stretches went in first and the degrees follow upwards. As the sort is stable,
    // this decides ties: if runs of degrees 2 and 3 share their worst coordinate, degree 2 stays
    // in front.
    for (VDegree degree = 1; degree <= 4; ++degree)
        for (VFindExcess& finder = finders[degree - 1]; !finder.IsEmpty(); finder.Pop())
            episode.push_back(boost::make_shared<VWidenOverstep>(finder.Front(), degree, situation));
    JoinAndEmit<VWidenOverstep>(episode, situation, [this](const VBasicOverstepPtr& o) { Emit(o); });
}

VNarrowOverstepDetector436::VNarrowOverstepDetector436(const VOverstepSituation& situation,
                                                       const VGaugeSituation& gauge)
    : VDetectorNode(L"VNarrowOverstepDetector436"), situation(situation), gauge(gauge)
{
}

// Mirrors the widening: the deviation is the norm minus the gauge, so a narrower gauge gives a
// larger positive number for the same kind of bound. There is no passport gauge and no excluded
// stretch here.
void VNarrowOverstepDetector436::Put(const VPoint& point)
{
    const double x = point.coord;
    const double norm = situation.GetNarrowNorm(x);
    if (point.value > norm)
        return Flush();
    const VSpeeds speeds = situation.GetSpeeds(x);
    const double radius = situation.GetPlanRadius(x);
    const bool sleepers = situation.HasConcreteSleeperGauge(x);
    if (!point.IsValid())
        return Flush();
    // The narrowing norm is looked up without a radius, so a constant 0 fills that part of the key
    // and a change of radius alone does not alter it.
    const VNormInterval& firstDegreeNorm =
        firstDegree.Get(speeds, norm, 0, [&]() -> const VNormInterval& { return FindNarrowNorm(1, speeds, norm); });
    if (!Above(norm - point.value, firstDegreeNorm.left))
        return Flush();
    if (!gauge.IsOffSwitchZone(x))
        return Flush();
    for (VDegree degree = 4; degree >= 1; --degree)
        finders[degree - 1].PutChecked(point, VNarrowCondition(degree, speeds, norm, norm, radius, sleepers));
}

void VNarrowOverstepDetector436::Flush()
{
    for (VDegree degree = 4; degree >= 1; --degree)
        finders[degree - 1].Flush();
    Detect();
}

void VNarrowOverstepDetector436::Detect()
{
    std::vector<VBasicOverstepPtr> episode;
    for (VDegree degree = 1; degree <= 4; ++degree)
        for (VFindExcess& finder = finders[degree - 1]; !finder.IsEmpty(); finder.Pop())
            episode.push_back(boost::make_shared<VNarrowOverstep>(finder.Front(), degree, situation));
    JoinAndEmit<VNarrowOverstep>(episode, situation, [this](const VBasicOverstepPtr& o) { Emit(o); });
}
