#pragma once

// Finds the stretches of a ride where a curvature-like signal stays beyond a threshold on one side, without
// any marks: each stretch is handed on as a proto-curve. A stretch is handed on at the first point after it
// that does not pass; one still open when the input ends is never handed on, so a caller that needs it feeds
// a final point inside the threshold.

#include "calclib/signal/VExcess.h"
#include "calclib/signal/VPoint.h"
#include "calclib/situation/VCurveCondition.h"

// The raw material of a curve: the points of one stretch in input order.
struct VProtoCurve
{
    VPointSequence points;
    // The companions of a two-stream excess; the curve finder leaves them empty.
    VPointSequence paired;

    // These need at least one point.
    double GetStart() const { return points.front().coord; }
    double GetEnd() const { return points.back().coord; }
    double GetSpan() const { return PointDequeSpan(points); }
    // Over the points without the corrupt flag; its sign is the side of the curve. NaN when every point is
    // corrupt.
    double GetMean() const { return PointDequeMeanValid(points); }
};

class VFindCurve : public VQueuedDataProcessor<VPoint, VProtoCurve>
{
public:
    // Values below -threshold make one side's stretches, values above threshold the other's; a value equal
    // to either bound belongs to neither.
    explicit VFindCurve(double threshold);

    void Put(const VPoint& point) override;

private:
    void Drain(VFindExcess& finder);

    VFindExcess negative;
    VCurveCondition negativeCondition;
    VFindExcess positive;
    VCurveCondition positiveCondition;
};
