/*
 * Feeds each point to two excess finders, one per side of the threshold, then drains them,
 * negative first, so that every finished stretch goes on as a proto-curve.
 */
#include "calclib/situation/VFindCurve.h"

#include <cfloat>

VFindCurve::VFindCurve(double threshold)
    : negativeCondition(-DBL_MAX, false, -threshold, false), positiveCondition(threshold, false, DBL_MAX, false)
{
}

void VFindCurve::Put(const VPoint& point)
{
    negative.PutChecked(point, negativeCondition);
    positive.PutChecked(point, positiveCondition);
    Drain(negative);
    Drain(positive);
}

void VFindCurve::Drain(VFindExcess& finder)
{
    while (finder.HasData())
    {
        const VExcessPtr& excess = finder.Front();
        Emit(VProtoCurve{excess->points, excess->companions});
        finder.Pop();
    }
}
