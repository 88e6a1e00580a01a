/*
 * Turns the cross level's distance from zero line B into runs, one finder per degree, and closed
 * runs into oversteps. Under the first class a point passes the degree 1 gate, waits in the
 * finders and comes out when its episode ends; the second looks for closed runs after every valid
 * point. In both, the finders must be flushed before Detect, which takes closed runs.
 */
#include "calclib/detectors/VLevelOverstepDetector.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <boost/make_shared.hpp>

#include "calclib/detectors/OverstepMerge.h"
#include "calclib/norms/GeometryNorms.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VLevelOverstep.h"

VLevelOverstepDetector436::VLevelOverstepDetector436(const VOverstepSituation& situation)
    : VDetectorNode(L"VLevelOverstepDetector"), situation(situation)
{
}

void VLevelOverstepDetector436::Put(const VPoint& point)
{
    const double x = point.coord;
    const VSpeeds speeds = situation.GetSpeeds(x);
    VPoint deviation = point;
    deviation.value = point.value - situation.GetZeroLineB(x);
    // Written as a negated "greater than" so that a deviation equal to the norm, or one that is
    // not a number, also ends the episode.
    if (!point.IsValid() ||
        !(std::fabs(deviation.value) >
          firstDegree.Get(speeds, 0, 0, [&]() -> const VNormInterval& { return FindLevelNorm(1, speeds); }).left))
    {
        if (episodeOpen)
            Flush();
        return;
    }
    episodeOpen = true;
    for (VDegree degree = 4; degree >= 1; --degree)
        finders[degree - 1].PutChecked(deviation, VLevelCondition(degree, speeds));
}

void VLevelOverstepDetector436::Flush()
{
    for (VDegree degree = 4; degree >= 1; --degree)
        finders[degree - 1].Flush();
    Detect();
    episodeOpen = false;
}

void VLevelOverstepDetector436::Detect()
{
    std::vector<VBasicOverstepPtr> episode;
    for (VDegree degree = 1; degree <= 4; ++degree)
        for (VFindExcess& finder = finders[degree - 1]; !finder.IsEmpty(); finder.Pop())
            episode.push_back(boost::make_shared<VLevelOverstep>(finder.Front(), degree, situation));
    // A Flush from outside, say at a section boundary, may come with no run to report.
    if (episode.empty())
        return;
    // Runs were gathered from degree 1 up, and the stable sort keeps that order at equal
    // coordinates: of two runs at 1200, degree 2 stays before degree 3.
    std::stable_sort(episode.begin(), episode.end(),
                     [](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b)
                     { return a->GetCoord() < b->GetCoord(); });
    // Heaviest pair first: each call works on the list as the call before left it.
    MergeDegrees<VLevelOverstep>(episode, 4, 3, 10, 10, situation);
    MergeDegrees<VLevelOverstep>(episode, 3, 2, 10, 20, situation);
    MergeDegrees<VLevelOverstep>(episode, 2, 1, 20, 20, situation);
    for (const VBasicOverstepPtr& overstep : episode)
        Emit(overstep);
}

VLevelOverstepDetector::VLevelOverstepDetector(const VOverstepSituation& situation)
    : VDetectorNode(L"VLevelOverstepDetector"), situation(situation)
{
}

void VLevelOverstepDetector::Put(const VPoint& point)
{
    // An invalid point closes the runs of all degrees, so none continues across it.
    if (!point.IsValid())
        return Flush();
    const double x = point.coord;
    const VSpeeds speeds = situation.GetSpeeds(x);
    VPoint deviation = point;
    deviation.value = point.value - situation.GetZeroLineB(x);
    for (VDegree degree = 4; degree >= 2; --degree)
        finders[degree - 2].PutChecked(deviation, VLevelCondition(degree, speeds));
    Detect();
}

void VLevelOverstepDetector::Put(const VBasicOverstepPtr& overstep)
{
    Emit(overstep);
}

void VLevelOverstepDetector::Flush()
{
    for (VDegree degree = 4; degree >= 2; --degree)
        finders[degree - 2].Flush();
    Detect();
}

void VLevelOverstepDetector::Detect()
{
    // Shorter runs are popped without an overstep: a span of 8 is dropped under ЦДИ-436/р and
    // reported otherwise.
    const double shortest = IsInstruction436() ? 10 : 1;
    for (VDegree degree = 4; degree >= 2; --degree)
        for (VFindExcess& finder = finders[degree - 2]; !finder.IsEmpty(); finder.Pop())
            if (PointDequeSpan(finder.Front()->points) >= shortest)
                Emit(boost::make_shared<VLevelOverstep>(finder.Front(), degree, situation));
}
