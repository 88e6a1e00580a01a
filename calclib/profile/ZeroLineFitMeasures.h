#pragma once

// Measures of a zero line against a measured series while it is fitted. Point lists ascend by x (metres);
// none of the measures keeps state.

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/types/VRange.h"
#include "calclib/profile/ZeroLinePoint.h"

#include <vector>

class VPiecewise;

// How far the approximation of a zero line is extended beyond its ends (m), so that it covers every
// measured coordinate of its curve.
inline constexpr double ZERO_LINE_EXTENSION = 1000.0;

// The list with one point added beyond each end, distance + 1 outwards in the list's direction, each
// holding its end's value. An empty list stays empty.
VPointList ExtendEnds(const VPointList& points, double distance);

// The polyline through the zero line extended by ZERO_LINE_EXTENSION; the zero line has at least 2 points.
void BuildZeroLineApproximation(const VPointList& zeroLine, VPiecewise& approximation);

// Root-mean-square deviation of the series from the zero line, the squares on ramps weighted by
// transitionWeight; 0 for an empty series or a zero line of fewer than 2 points.
double WeightedDeviation(const VPointList& series, const VPointList& zeroLine, double transitionWeight);
// The same with one more weight per series point; 0 also when the weights do not match the series.
double PointWeightedDeviation(const VPointList& series, const VPointList& zeroLine, const std::vector<double>& weights,
                              double transitionWeight);
// The largest one-sided deviation area of the walked series from the approximated zero line; 0 for an
// empty series or a zero line of fewer than 2 points.
double MaxDeviationArea(const VPointList& walked, const VPointList& approximated);
// The area between the four points' least-squares line (points scaled by sx, sy) and the polyline through
// them.
double FourPointArea(const point_t& p1, const point_t& p2, const point_t& p3, const point_t& p4, double sx, double sy);
// Runs of zero points at either end shrink to one zero point; the list keeps at least 4 points.
void TrimZeroEnds(VPointList& points);
// |area| between the lines over the interval, split where they cross inside it; 0 for an interval of no
// width.
double AreaBetweenLines(const VLineEquation& p, const VLineEquation& q, const zel::interval<double>& range);
