#pragma once

// What a zero-line fit minimises, what it accepts, and where it starts. Polylines alternate ramps and
// flats, points 0–1 being a ramp; x in metres.

#include "baselib/types/VRange.h"
#include "calclib/profile/ZeroLinePoint.h"

#include <vector>

// Smaller is better. Immutable: the fits evaluate on several threads, each with its own cost object.
class VZeroLineFitCost
{
public:
    // With the default lengths (10 m), slopes (0.005 and 50) and the polyline the fit started from.
    VZeroLineFitCost(const VPointList& reference, double transitionWeight);
    VZeroLineFitCost(double minRampLength, double minFlatLength, double minRampSlope, double maxRampSlope,
                     double transitionWeight);

    // The cost of the candidate against the optimiser's measured series and its per-point weights (the
    // weights count only when there is exactly one per series point).
    double Evaluate(const VPointList& series, const std::vector<double>& weights, const VPointList& candidate) const;

    const VPointList& GetReference() const { return reference; }
    double GetMinRampLength() const { return minRampLength; }
    double GetMinFlatLength() const { return minFlatLength; }
    double GetMinRampSlope() const { return minRampSlope; }
    double GetMaxRampSlope() const { return maxRampSlope; }
    double GetTransitionWeight() const { return transitionWeight; }

private:
    double ShortSegmentPenalty(const VPointList& series, const VPointList& candidate) const;
    double RampSlopePenalty(const VPointList& candidate) const;

    VPointList reference;
    double minRampLength = 10.0;
    double minFlatLength = 10.0;
    double minRampSlope = 0.005;
    double maxRampSlope = 50.0;
    double transitionWeight = 1.0;
};

// The acceptance test of a candidate polyline.
class VZeroLineFitBounds
{
public:
    VZeroLineFitBounds(const zel::interval<double>& xRange, const zel::interval<double>& yRange);

    // x non-decreasing, every x and y inside its range, no two consecutive values of opposite signs.
    bool Accepts(const VPointList& candidate) const;

    const zel::interval<double>& GetXRange() const { return xRange; }
    const zel::interval<double>& GetYRange() const { return yRange; }

private:
    zel::interval<double> xRange;
    zel::interval<double> yRange;
};

// The polyline a fit starts from, found from the ramps of the smoothed series; empty when the series has
// 9 points or fewer, fewer than two ramps show, or no break point falls on a series point.
VPointList BuildInitialZeroLine(const VPointList& series);

// The series with about 47.5 m of zeros added at each end, in steps of its mean spacing.
VPointList PadWithZeros(const VPointList& series);

// A run of slopes of one sign: the x of its first and last point and the sum of its slopes.
struct VRampRun
{
    double first = 0.0;
    double last = 0.0;
    double integral = 0.0;
};

// The runs of the slope series whose |integral| exceeds 1, in order.
std::vector<VRampRun> FindRampRuns(const VPointList& slopes);
