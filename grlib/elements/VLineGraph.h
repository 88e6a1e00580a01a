#pragma once

// The polyline of a provider's points. Points whose flags are not 0 (corrupt ones, for parameter providers) are
// drawn in the second colour and dash; each segment takes the style of its left point. On relative axes the
// line wraps around the area's height as a saw-tooth.

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "grlib/drawing/VElement.h"
#include "grlib/elements/SeriesGraphFrame.h"

class VAxes;
class VDataProvider;

class VLineGraph : public VElement
{
public:
    // Width in mm; clip sides as VArea::Clip takes them.
    VLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
               VColour secondColour, double width, std::int32_t clipSides, VDash dash, VDash secondDash);

    void Draw(cairo_t* context) override;

    // On relative axes: the device points where the segment from data point (x0, y0) to (x1, y1) leaves the area
    // and comes in again at the opposite edge, one pair for each multiple of the area height it passes.
    std::vector<VPlanePoint> WrapCrossings(double x0, double y0, double x1, double y1) const;

private:
    // The points of the span to join, in ascending order: on a provider ordered by x, the extremes of each device
    // column of the area (GetColumnPoints) and the points where the flags change; otherwise every point.
    std::vector<std::uint64_t> PointsToDraw(const VIndexSpan& span) const;
    void DrawNormal(cairo_t* context, const VIndexSpan& span);
    void DrawRelative(cairo_t* context, const VIndexSpan& span);
    void SetStyle(cairo_t* context, std::uint64_t flags) const;

    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    VColour secondColour;
    double width;
    std::int32_t clipSides;
    VDash dash;
    VDash secondDash;
};
