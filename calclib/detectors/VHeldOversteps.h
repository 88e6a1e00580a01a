#pragma once

// A detector that may hold oversteps back over a long stretch (an open run, waves waiting for their cluster to
// end) tells the span of the coordinates it holds, so that the evaluation network keeps the kilometres there
// until what it holds has left.

#include "baselib/types/VRange.h"

class VBasicOverstep;

class VHeldOversteps
{
public:
    virtual ~VHeldOversteps() = default;
    // The span (m) of the points behind the oversteps the detector may still give from what it has been given;
    // empty when it holds nothing. An overstep still to come lies in it or beyond it in the order of travel.
    virtual zel::interval<double> HeldSpan() const = 0;
    // Whether the overstep is one it gave at the last end of its data from the points its stages still held there:
    // an overstep that lay within their reach of the last point, which later points could have placed elsewhere or
    // replaced. Such an end is a ride's own end, or one made early to see what the points so far give.
    virtual bool CutByEnd(const VBasicOverstep&) const { return false; }
};

// The smallest closed interval that holds both; an empty one adds nothing.
inline zel::interval<double> SpanHull(zel::interval<double> a, const zel::interval<double>& b)
{
    if (!b.empty())
    {
        a.Extend(b.left);
        a.Extend(b.right);
    }
    return a;
}
