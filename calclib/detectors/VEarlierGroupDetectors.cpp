/*
 * Collects neighbouring pits and distortions into groups and emits a group only if it carries a
 * restriction. Put filters and appends oversteps, PutCoord closes a group once the ride has moved
 * away from it, and Flush judges the open group and empties it. A group still open is not yet
 * output, so a final Flush is needed to get it.
 */
#include "calclib/detectors/VEarlierGroupDetectors.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/VGroupOverstep.h"

namespace
{
constexpr int PIT_LEFT = 5;
constexpr int PIT_RIGHT = 6;
constexpr int DISTORTION = 11;
constexpr std::size_t LEAST_DEGREE = 2;
constexpr double PIT_LEAST_VALUE = 15;         // mm, to be exceeded
constexpr double PIT_STEP = 18;                // m, at most between neighbours on a rail
constexpr double PIT_LEAVE = 50;               // m
constexpr std::size_t PIT_LEAST_COUNT = 3;     // on each rail
constexpr double DISTORTION_LEAST_VALUE = 16;  // mm, to be exceeded
constexpr double DISTORTION_SHORTER_THAN = 10; // m
constexpr double DISTORTION_STEP = 30;         // m, below
constexpr double DISTORTION_LEAVE = 100;       // m
constexpr std::size_t DISTORTION_LEAST_COUNT = 2;
constexpr std::size_t DISTORTION_LEAST_COUNT_617 = 3;

bool Left(const std::deque<VBasicOverstepPtr>& group, double coord, double distance)
{
    // Measured from the last member in either ride direction; with 50 m and a last member at 1000,
    // 1050 still belongs and 1051 has left.
    return !group.empty() && std::fabs(coord - group.back()->GetCoord()) > distance;
}
} // namespace

VEarlierPitGroupDetector::VEarlierPitGroupDetector(const VOverstepSituation& situation)
    : VDetectorNode(L"VPitGroupDetector"), situation(situation)
{
}

void VEarlierPitGroupDetector::Put(const VBasicOverstepPtr& overstep)
{
    const int type = overstep->GetTypeCode();
    // Rejected oversteps leave the open group as it is. A value of exactly 15 is rejected.
    if (overstep->IsExcluded() || (type != PIT_LEFT && type != PIT_RIGHT) || overstep->GetDegree() < LEAST_DEGREE ||
        !(overstep->GetValue() > PIT_LEAST_VALUE))
        return;
    std::deque<VBasicOverstepPtr>& rail = type == PIT_LEFT ? left : right;
    // The gap is measured on the new pit's own rail, but Flush closes both rails. It clears the
    // deques in place, so the reference stays valid and the pit starts the next group.
    if (!rail.empty() && rail.back()->GetMaxDistance(*overstep) > PIT_STEP)
        Flush();
    rail.push_back(overstep);
}

void VEarlierPitGroupDetector::PutCoord(double coord)
{
    // One rail is enough: with last pits at 1000 left and 1040 right, coordinate 1051 closes both.
    if (Left(left, coord, PIT_LEAVE) || Left(right, coord, PIT_LEAVE))
        Flush();
}

void VEarlierPitGroupDetector::Flush()
{
    // Five pits on the left and two on the right make no group.
    if (left.size() >= PIT_LEAST_COUNT && right.size() >= PIT_LEAST_COUNT)
    {
        const VBasicOverstepPtr group = boost::make_shared<VPitGroupOverstep>(left, right, situation);
        if (group->HasRestriction())
            Emit(group);
    }
    left.clear();
    right.clear();
}

VEarlierDistortionGroupDetector::VEarlierDistortionGroupDetector(const VOverstepSituation& situation)
    : VDetectorNode(L"VDistortionGroupDetector"), situation(situation)
{
}

void VEarlierDistortionGroupDetector::Put(const VBasicOverstepPtr& overstep)
{
    if (overstep->IsExcluded() || overstep->GetTypeCode() != DISTORTION || overstep->GetDegree() < LEAST_DEGREE ||
        !(overstep->GetValue() > DISTORTION_LEAST_VALUE) || !(overstep->GetLength() < DISTORTION_SHORTER_THAN))
        return;
    // A distance of exactly 30 m already separates, while exactly 18 m still joins pits.
    if (!group.empty() && group.back()->GetMaxDistance(*overstep) >= DISTORTION_STEP)
        Flush();
    group.push_back(overstep);
}

void VEarlierDistortionGroupDetector::PutCoord(double coord)
{
    if (Left(group, coord, DISTORTION_LEAVE))
        Flush();
}

void VEarlierDistortionGroupDetector::Flush()
{
    // Read at each closing, so the option's current value decides whether two distortions suffice
    // or three are needed.
    const std::size_t least =
        VDetectOptions::Instance().IsInstructionCP617() ? DISTORTION_LEAST_COUNT_617 : DISTORTION_LEAST_COUNT;
    if (group.size() >= least)
    {
        const VBasicOverstepPtr overstep = boost::make_shared<VDistortionGroupOverstep>(group, situation);
        if (overstep->HasRestriction())
            Emit(overstep);
    }
    // Emptied whether or not a group was emitted, so no distortion counts twice.
    group.clear();
}
