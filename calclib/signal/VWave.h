#pragma once

// The results of the extremum and wave finders, and the measures of a wave that the detectors take.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "calclib/signal/VPoint.h"
#include "calclib/signal/VPointSpan.h"

// A point that is the highest or the lowest within a small window. Not changed after it is made.
struct VExtremum
{
    VPoint point;
    // The finder's whole input buffer when the extremum was found, in order, shared with the finder.
    VPointSpan points;
    // +1 for a maximum, -1 for a minimum.
    std::int32_t sign = 0;
    // The wave finder ignores an extremum whose skip is not 0.
    std::int32_t skip = 0;
    // PointDequeCoordOrder of the points when their maker kept count of it.
    std::optional<std::int32_t> pointsOrder;
};

struct VWave;
using VExtremumPtr = std::shared_ptr<VExtremum>;
using VWavePtr = std::shared_ptr<VWave>;

// A stretch between two extremums. Not changed after it is made. Lines are baselines y = −(a·x + c)/b.
struct VWave
{
    // The earlier extremum point.
    VPoint first;
    VPoint second;
    // The measured points from the smaller end coordinate - 1 m to the larger + 1 m, in source order; a stretch
    // of the source it was made from when the source's coordinates are ordered.
    VPointSpan points;

    // m.
    double Length() const { return std::fabs(second.coord - first.coord); }
    double Height() const { return std::fabs(second.value - first.value); }
    double MidCoord() const { return (first.coord + second.coord) / 2; }
    // Closed, from the smaller to the larger end coordinate.
    zel::interval<double> Range() const
    {
        return zel::interval<double>(std::min(first.coord, second.coord), std::max(first.coord, second.coord), true,
                                     true);
    }
    // Value units per metre; 0 when both ends share a coordinate.
    double Slope() const
    {
        if (second.coord == first.coord)
            return 0.0;
        return (second.value - first.value) / (second.coord - first.coord);
    }
    // The slope of the wave after taking line b off its first end and line a off its second; 0 when the
    // ends share a coordinate.
    double SlopeAboveLines(const VLineEquation& a, const VLineEquation& b) const;
    double HeightAboveLines(const VLineEquation& a, const VLineEquation& b) const;
    double HeightAboveLine(const VLineEquation& line) const;
    // The points reach over both ends; false without points.
    bool IsCovered() const;
    // Neither flag on any point; true without points.
    bool AllValid() const;
    // Needs points.
    const VPoint& MiddlePoint() const;
    // Whether the values within window/2 of the middle spread less than the threshold; false without points.
    bool IsFlatAtMiddle(double window, double threshold) const;
    // The head (from the first end, length inward) and the tail (length inward from the second end), each
    // ending at the wave's point nearest that place. Needs points.
    std::pair<VWavePtr, VWavePtr> SplitEnds(double length) const;
};

// A wave from a to b with its points taken from the source by the ±1 m rule.
VWavePtr MakeWave(const VPoint& a, const VPoint& b, const VPointSpan& source);
// 1 when the coordinates of the points never decrease, -1 when they never increase (either for fewer than two
// points), 0 otherwise.
std::int32_t PointDequeCoordOrder(const VPointSequence& points);
std::int32_t PointDequeCoordOrder(const VPointSpan& points);
// MakeWave over a source of the given PointDequeCoordOrder, for callers that make many waves of one source.
VWavePtr MakeWave(const VPoint& a, const VPoint& b, const VPointSpan& source, std::int32_t order);
// Where the stretch of the last wave made of a source began and ended, and the coordinates that bounded its ends;
// the next search starts there. A hint serves the waves of one source only.
struct VStretchHint
{
    const VPoint* begin = nullptr;
    const VPoint* end = nullptr;
    double nearBound = std::numeric_limits<double>::quiet_NaN();
    double farBound = std::numeric_limits<double>::quiet_NaN();
};
// As above for waves made one after another of one source whose ends lie near those before.
VWavePtr MakeWave(const VPoint& a, const VPoint& b, const VPointSpan& source, std::int32_t order, VStretchHint& hint);
