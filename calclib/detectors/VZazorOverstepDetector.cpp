/*
 * Judges the joint gaps of one rail in two ways. The first detector tests each sample by itself
 * and emits a wide gap at once. The second gathers closed joints into a run, which ends at an open
 * joint, at too long a step or at Clear, and only then decides whether to report it.
 */
#include "calclib/detectors/VZazorOverstepDetector.h"

#include <boost/make_shared.hpp>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/overstep/VZazorOverstep.h"

std::optional<double> MeasuredTemperature(const VPoint& temperature)
{
    if (temperature.corrupt != 0)
        return std::nullopt;
    return temperature.value;
}

VZazorOverstepDetector::VZazorOverstepDetector(std::int32_t side, const VOverstepSituation& situation,
                                               const VDetectorSituation& lookups)
    : VDetectorNode(L"VZazorOverstepDetector"), side(side), situation(situation), lookups(lookups)
{
}

void VZazorOverstepDetector::Put(const VRailGapSample& sample)
{
    const VPoint& gap = sample.gap;
    // Written as a negation so that a value that is not a number is turned away as well as 0 and
    // below.
    if (!(gap.value > 0) || !gap.IsValid())
        return;
    const double tolerance = SWITCH_X_TOLERANCE::Instance().GetValue();
    // The search window is closed at both ends, so a switch exactly at the tolerance is still
    // asked for.
    const bool onSwitch =
        lookups.HasSwitchNear(zel::interval<double>(gap.coord - tolerance, gap.coord + tolerance, true, true), side);
    const VZazorCondition condition(situation.GetSpeeds(gap.coord), situation.GetJointGapClass(gap.coord), false,
                                    onSwitch);
    if (condition.Test(gap.value, 0))
        Emit(boost::make_shared<VZazorOverstep>(gap, MeasuredTemperature(sample.temperature), side, situation));
}

VZeroZazorOverstepDetector::VZeroZazorOverstepDetector(std::int32_t side, const VOverstepSituation& situation)
    : VDetectorNode(L"VZeroZazorOverstepDetector"), side(side), situation(situation)
{
}

void VZeroZazorOverstepDetector::Put(const VRailGapSample& sample)
{
    const VPoint& gap = sample.gap;
    const std::optional<double> temperature = MeasuredTemperature(sample.temperature);
    // Kept for every sample, even one without a joint, because Clear has no sample of its own to
    // take a temperature from.
    lastTemperature = temperature;
    // Distances, not coordinate differences: a ride may run towards falling coordinates.
    if (gap.value > 0 || (!run.empty() && PointCoordDistance(gap, run.back()) > MAX_JOINT_STEP))
        CloseRun(temperature);
    // A closed joint at 50 °C or more is not added, yet it does not end the run either. With
    // joints at 0 and 25 m and a hot one at 50 m, the run stays at two and closes once a sample
    // lies over 26 m from the second.
    if (gap.corrupt == 0 && gap.value == 0 && sample.temperature.value < HOT_RAIL &&
        (run.empty() || PointCoordDistance(gap, run.back()) <= MAX_JOINT_STEP))
        run.push_back(gap);
}

void VZeroZazorOverstepDetector::Clear()
{
    CloseRun(lastTemperature);
}

zel::interval<double> VZeroZazorOverstepDetector::HeldSpan() const
{
    // The reversed bounds mean an empty span, which is what the caller gets when no run is open.
    zel::interval<double> span(1, 0);
    if (!run.empty())
    {
        span.Extend(run.front().coord);
        span.Extend(run.back().coord);
    }
    return span;
}

void VZeroZazorOverstepDetector::CloseRun(std::optional<double> temperature)
{
    if (run.empty())
        return;
    // Four closed joints are enough at any spacing; fewer need one step over 24 m. Joints at 100
    // and 125 m are reported, those at 100, 112.5 and 125 m are not, and a single joint never is.
    bool report = run.size() >= 4;
    for (std::size_t i = 1; i < run.size() && !report; ++i)
        report = PointCoordDistance(run[i], run[i - 1]) > MIN_JOINT_STEP;
    if (report)
        Emit(boost::make_shared<VZeroZazorOverstep>(run.front().coord, run.back().coord,
                                                    static_cast<double>(run.size()), temperature, side, situation));
    run.clear();
}
