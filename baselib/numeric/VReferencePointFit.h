#pragma once

// The rigid motion of the plane (shift in x and y, rotation) that brings a window of measured points
// onto a set of reference points, as a problem of the pattern search.

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/Optimization.h"

#include <cstddef>
#include <deque>

class VReferencePointFit : public VPatternSearchProblem
{
public:
    // The window [windowStart, windowStart + windowCount) of the measured points is searched; it must
    // lie inside the queue and hold at least one point ("Out of bounds" otherwise). The measured points
    // are not copied and must outlive the fit.
    VReferencePointFit(std::deque<VPlanePoint> referencePoints, const std::deque<VPlanePoint>& measuredPoints,
                       std::size_t windowStart, std::size_t windowCount, double translationScale, double angleScale);

    std::size_t ParameterCount() const override { return 3; }
    // (dx·s1, dy·s1, θ·s2).
    std::vector<double> GetScaledParameters() const override;
    // Throws std::out_of_range for fewer than three elements.
    void SetScaledParameters(const std::vector<double>& scaled) override;
    double Objective() const override;

    const std::deque<VPlanePoint>& ReferencePoints() const { return referencePoints; }
    const std::deque<VPlanePoint>& MeasuredPoints() const { return measuredPoints; }
    std::size_t WindowStart() const { return windowStart; }
    std::size_t WindowCount() const { return windowCount; }
    double ShiftX() const { return dx; }
    double ShiftY() const { return dy; }
    double Rotation() const { return theta; }

private:
    std::deque<VPlanePoint> referencePoints;
    const std::deque<VPlanePoint>& measuredPoints;
    std::size_t windowStart;
    std::size_t windowCount;
    double dx = 0.0;    // m
    double dy = 0.0;    // m
    double theta = 0.0; // rad
    double translationScale;
    double angleScale;
};

// The root mean square distance from each reference point to its nearest moved measured point, over
// reference points times window points; not a number without reference points.
double ReferencePointError(const VReferencePointFit& fit);
