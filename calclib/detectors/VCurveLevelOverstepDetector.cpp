/*
 * Checks the level along a curve point by point with two independent nodes. Each Put looks up the
 * track at the point's coordinate and either feeds the finders or closes their stretches; Detect
 * then turns finished stretches into oversteps in the output queue. The finders keep an open
 * stretch between calls, so the last one comes out only after Flush.
 */
#include "calclib/detectors/VCurveLevelOverstepDetector.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/overstep/VLevelOverstep.h"

namespace
{
// Kinds of the level zero line elements: constant at level 0 (a straight) and constant at another level (a circle).
constexpr std::int32_t STRAIGHT_ELEMENT = 1;
constexpr std::int32_t CIRCULAR_ELEMENT = 3;
constexpr double PASSPORT_LEVEL_ADDEND = 3;  // mm
constexpr double REVERSE_LEVEL_RADIUS = 450; // m, exclusive

bool IsConstantElement(std::int32_t kind)
{
    return kind == STRAIGHT_ELEMENT || kind == CIRCULAR_ELEMENT;
}

// A level of 0 or a side of 0 is never opposite: side 1 with level -20 is, side 1 with level 0 is
// not.
bool IsOppositeDirection(int side, double level)
{
    return (side == 1 && level < 0) || (side == -1 && level > 0);
}
} // namespace

VPassportLevelOverstepDetector::VPassportLevelOverstepDetector(const VOverstepSituation& situation,
                                                               const VGaugeSituation& track)
    : VDetectorNode(L"VPassportLevelOverstepDetector"), situation(situation), track(track)
{
}

void VPassportLevelOverstepDetector::Put(const VPoint& point)
{
    const double x = point.coord;
    // Leaving the constant elements of either line ends the stretch, so none runs on across a
    // transition.
    if (!IsConstantElement(situation.GetZeroLineBKind(x)) || !IsConstantElement(situation.GetZeroLineAKind(x)))
        return Flush();
    VPoint difference = point;
    difference.value = situation.GetZeroLineB(x) - track.GetZeroLineA(x);
    // The value now comes from the zero lines, so a corrupt measurement must not disqualify it.
    difference.corrupt = 0;
    finder.PutChecked(difference, VPassportLevelCondition(situation.GetSpeeds(x), PASSPORT_LEVEL_ADDEND));
    Detect();
}

void VPassportLevelOverstepDetector::Flush()
{
    finder.Flush();
    Detect();
}

void VPassportLevelOverstepDetector::Detect()
{
    // One invalid point discards the whole stretch.
    for (; !finder.IsEmpty(); finder.Pop())
        if (PointDequeAllValid(finder.Front()->points))
            Emit(boost::make_shared<VPassportLevelOverstep>(finder.Front(), situation));
}

const VPoint& SelectReverseLevelPoint(const VPoint& meanLevel, const VPoint& measuredLevel)
{
    // Returns a reference to one of the arguments, so the caller keeps both points alive while
    // using it.
    return REVERSE_LEVEL_SOURCE::Instance().GetValue() == 1 ? meanLevel : measuredLevel;
}

VReverseLevelOverstepDetector::VReverseLevelOverstepDetector(const VOverstepSituation& situation,
                                                             const VGaugeSituation& track)
    : VDetectorNode(L"VReverseLevelOverstepDetector"), situation(situation), track(track)
{
}

void VReverseLevelOverstepDetector::Put(const VPoint& point)
{
    const double x = point.coord;
    if (std::fabs(situation.GetPlanZeroLineRadius(x)) < REVERSE_LEVEL_RADIUS && track.IsOnSwitch(x))
    {
        // On the switch, a point that fails this test is neither put nor flushes the finders; an
        // open stretch waits for the next matching point.
        if (point.IsValid() && IsOppositeDirection(track.GetPlanSide(x), point.value))
        {
            const VSpeeds speeds = situation.GetSpeeds(x);
            nearFinder.PutChecked(point, VReverseLevelCondition(speeds, true));
            beyondFinder.PutChecked(point, VReverseLevelCondition(speeds, false));
        }
    }
    else
    {
        nearFinder.Flush();
        beyondFinder.Flush();
    }
    Detect();
}

void VReverseLevelOverstepDetector::Flush()
{
    nearFinder.Flush();
    beyondFinder.Flush();
    Detect();
}

void VReverseLevelOverstepDetector::Detect()
{
    // Near stretches are emitted before those beyond the limit, whatever their coordinates.
    for (VFindExcess* finder : {&nearFinder, &beyondFinder})
        for (; !finder->IsEmpty(); finder->Pop())
            Emit(boost::make_shared<VReverseLevelOverstep>(finder->Front(), situation));
}
