#pragma once

// The chunks of device points that the relative-mode line and the spline gather before they stroke: runs of
// points with one style, closed at a style change, at 750 points or at the last visible point.

#include <cstdint>
#include <functional>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/SeriesGraphFrame.h"

class VAxes;
class VDataProvider;

struct VSeriesChunk
{
    std::vector<VPlanePoint> points; // device units of the area
    VColour colour = 0;
    VDash dash;
};

// The style of points with flags 0 and of flagged points.
struct VSeriesStyles
{
    VColour colour = 0;
    VColour secondColour = 0;
    VDash dash;
    VDash secondDash;
};

// Called between two points that differ on the device, with the index of the later one, to add the points that
// the segment from i - 1 to i needs in between.
using VSegmentFiller = std::function<void(std::uint64_t i, std::vector<VPlanePoint>& points)>;

inline constexpr std::size_t SERIES_CHUNK_POINTS = 750;

std::vector<VSeriesChunk> CollectSeriesChunks(const VDataProvider& provider, const VAxes& axes, const VIndexSpan& span,
                                              const VSeriesStyles& styles, const VSegmentFiller& filler);
