/*
 * Turns gauge points into slopes, compares each slope with the ramp norm of the speeds at its own
 * coordinate, and makes oversteps of the closed runs that pass the length and validity checks. Put
 * drives the whole path; Clear closes the last run.
 */
#include "calclib/detectors/VOtvodWidthOverstepDetector.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "calclib/norms/OtvodWidthNorms.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOtvodWidthOverstep.h"

namespace
{
// The taper base, m.
constexpr double TAPER_BASE = 2;
// Under ЦДИ-436/р a taper counts from this much below the norm, mm/m.
constexpr double TAPER_ADDEND_436 = 0.5;

// Absolute, since coordinates may fall along the ride; a run of one point gives 0. The run must
// not be empty.
double Span(const VExcess& excess)
{
    return std::fabs(excess.points.back().coord - excess.points.front().coord);
}

const VBandNormRow& RampNorm(VLastNorm<VBandNormRow>& last, const VSpeeds& speeds)
{
    return last.Get(speeds, 0, 0, [&]() -> const VBandNormRow& { return FindOtvodWidthNorm(speeds); });
}

// Read while the detector is constructed, so a later change of instruction does not alter the
// window of an existing one.
double LeastMagnitudeBase()
{
    return IsInstruction436() ? TAPER_BASE : 0;
}
} // namespace

VOtvodWidthOverstepDetector436::VOtvodWidthOverstepDetector436(const VOverstepSituation& situation,
                                                               const VGaugeSituation& gauge)
    : VDetectorNode(L"VOtvodWidthOverstepDetector436"), situation(situation), gauge(gauge),
      leastMagnitude(LeastMagnitudeBase(), LeastMagnitudeBase()), taper(TAPER_BASE, TAPER_BASE)
{
}

void VOtvodWidthOverstepDetector436::Put(const VPoint& point)
{
    // The order of work is taper, then leastMagnitude, the reverse of their declaration.
    taper.Put(point);
    PumpTo(taper, leastMagnitude);
    for (; leastMagnitude.HasData(); leastMagnitude.Pop())
    {
        const VPoint& slope = leastMagnitude.Front();
        // The slope lies behind the point just put, by the windows, so the speeds are looked up at
        // the slope's coordinate.
        const VSpeeds speeds = situation.GetSpeeds(slope.coord);
        // With a norm of 3 mm/m the limit here is 2.5 mm/m.
        finder.PutChecked(slope, VOtvodWidthCondition(RampNorm(norm, speeds), TAPER_ADDEND_436));
        Detect();
    }
}

void VOtvodWidthOverstepDetector436::Clear()
{
    finder.Flush();
    Detect();
}

void VOtvodWidthOverstepDetector436::Detect()
{
    for (; !finder.IsEmpty(); finder.Pop())
    {
        const VExcessPtr& excess = finder.Front();
        // The run is judged as a whole: one invalid point or a touch of a switch zone drops all of
        // it, and a single point fails on its zero span.
        if (Span(*excess) > 0 && PointDequeAllValid(excess->points) &&
            gauge.IsRangeOffSwitchZone(PointDequeRange(excess->points)))
            Emit(boost::make_shared<VOtvodWidthOverstep>(excess, situation));
    }
}

VOtvodWidthOverstepDetector::VOtvodWidthOverstepDetector(const VOverstepSituation& situation)
    : VDetectorNode(L"VOtvodWidthOverstepDetector"), situation(situation), taper(TAPER_BASE)
{
}

void VOtvodWidthOverstepDetector::Put(const VPoint& point)
{
    taper.Put(point);
    for (; taper.HasData(); taper.Pop())
    {
        const VPoint& slope = taper.Front();
        const VSpeeds speeds = situation.GetSpeeds(slope.coord);
        finder.PutChecked(slope, VOtvodWidthCondition(RampNorm(norm, speeds), 0));
        Detect();
    }
}

void VOtvodWidthOverstepDetector::Clear()
{
    finder.Flush();
    Detect();
}

void VOtvodWidthOverstepDetector::Detect()
{
    // The comparison below is strict: under ЦДИ-436/р a run of exactly 2 m is dropped and one of
    // 2.25 m is kept.
    const double shortest = IsInstruction436() ? 2 : 0;
    for (; !finder.IsEmpty(); finder.Pop())
    {
        const VExcessPtr& excess = finder.Front();
        if (Span(*excess) > shortest && PointDequeAllValid(excess->points))
            Emit(boost::make_shared<VOtvodWidthOverstep>(excess, situation));
    }
}
