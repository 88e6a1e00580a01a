/*
 * Gathers accepted points into an open run and queues the run as an excess once it is closed. A
 * rejected point or Flush closes it, so the caller must flush after its last point to get the
 * final run.
 */
#include "calclib/signal/VExcess.h"

#include <cmath>

#include "calclib/overstep/VOverstepCondition.h"

std::shared_ptr<VExcess> VExcess::FromPoints(VPointSequence points)
{
    auto excess = std::make_shared<VExcess>();
    excess->points = std::move(points);
    return excess;
}

bool VFindExcess::Accepts(const VPoint& point, const VOverstepCondition& condition) const
{
    // The first point is tested with length 0. The absolute value serves falling coordinates too:
    // a run begun at 100 and a point at 97.5 give 2.5 m.
    const double length = run.empty() ? 0.0 : std::fabs(point.coord - run.front().coord);
    return condition.Test(point.value, length);
}

void VFindExcess::PutChecked(const VPoint& point, const VOverstepCondition& condition)
{
    if (Accepts(point, condition))
        run.push_back(point);
    else
        Flush();
}

void VFindExcess::PutAcceleration(const VPoint& point, const VOverstepCondition& condition, const VPoint& companion)
{
    if (Accepts(point, condition))
    {
        run.push_back(point);
        // Pushed together with the point, so both sequences keep equal length and order.
        companions.push_back(companion);
    }
    else
        Flush();
}

VExcessPtr& VFindExcess::Front()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    return output.front();
}

void VFindExcess::Pop()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    output.pop_front();
}

void VFindExcess::Flush()
{
    if (run.empty())
        return;
    auto excess = std::make_shared<VExcess>();
    // Swapping with the new excess's empty sequences also leaves the finder ready for the next
    // run.
    excess->points.swap(run);
    excess->companions.swap(companions);
    output.push_back(std::move(excess));
}
