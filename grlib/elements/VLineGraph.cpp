/*
 * Draws a data series as a line in two styles, chosen by whether a point's flags are zero. Draw
 * finds the visible span and takes one of two paths. The normal path thins the points through
 * PointsToDraw and strokes each run of equal flags. The relative path builds styled chunks, and
 * WrapCrossings adds the points where a segment leaves the area at one edge and comes back at the
 * other. Both clip only once they have their points, and end by restoring that state.
 */
#include "grlib/elements/VLineGraph.h"

#include <algorithm>
#include <cmath>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/SeriesChunks.h"
#include "grlib/providers/VXOrderedDataProvider.h"

namespace
{
// A segment passes at most this many multiples of the area height: beyond it the jumps fill the segment's width
// many times over, and values near the largest double would otherwise never end the walk.
constexpr int MAX_WRAP_CROSSINGS = 10000;
} // namespace

VLineGraph::VLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                       VColour secondColour, double width, std::int32_t clipSides, VDash dash, VDash secondDash)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), secondColour(secondColour), width(width),
      clipSides(clipSides), dash(dash), secondDash(secondDash)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VLineGraph::SetStyle(cairo_t* context, std::uint64_t flags) const
{
    SetSourceColour(context, flags == 0 ? colour : secondColour);
    SetDashMm(context, *axes, flags == 0 ? dash : secondDash);
}

void VLineGraph::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    if (axes->IsRelative())
        DrawRelative(context, *span);
    else
        DrawNormal(context, *span);
}

// Picks the indices to draw, ascending and without duplicates. An ordered provider may reduce them
// to those that matter per device column; with any other provider, an area narrower than one unit
// or an empty reduction, the whole span is used. DrawNormal reads the first index untested, so the
// result must not be empty.
std::vector<std::uint64_t> VLineGraph::PointsToDraw(const VIndexSpan& span) const
{
    std::vector<std::uint64_t> indices;
    const auto* ordered = dynamic_cast<const VXOrderedDataProvider*>(provider.get());
    const double columns = std::floor(axes->GetArea()->GetWidth());
    if (ordered && columns >= 1)
        indices = ordered->GetColumnPoints(axes->GetMinX(), axes->GetMaxY(), axes->GetMaxX(), axes->GetMinY(),
                                           static_cast<std::uint32_t>(columns));
    if (indices.empty())
    {
        for (std::uint64_t i = span.first; i <= span.last; ++i)
            indices.push_back(i);
        return indices;
    }
    // Between two kept points the flags may change where no extreme was kept: both points of every change are
    // kept too, so that a run of the second style narrower than a column still shows.
    const std::uint64_t first = indices.front();
    const std::uint64_t last = indices.back();
    // The loop ends only when the search gives an index beyond last. If 10, 20 and 30 are kept and
    // the flags change at 14, then 13 and 14 are appended.
    for (std::uint64_t i = provider->FindFlagsChange(first, last + 1); i <= last;
         i = provider->FindFlagsChange(i, last + 1))
    {
        indices.push_back(i - 1);
        indices.push_back(i);
    }
    // The pairs were appended at the end and may repeat kept points, so they are sorted in and
    // duplicates removed; otherwise the line would run backwards.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

void VLineGraph::DrawNormal(cairo_t* context, const VIndexSpan& span)
{
    const std::vector<std::uint64_t> indices = PointsToDraw(span);
    axes->GetArea()->Clip(context, clipSides);
    SetLineWidthMm(context, *axes, width);
    cairo_new_path(context);
    cairo_move_to(context, axes->XToDevice(provider->GetX(indices.front())),
                  axes->YToDevice(provider->GetY(indices.front())));
    std::uint64_t previousFlags = provider->GetFlags(indices.front());
    for (std::size_t k = 1; k < indices.size(); ++k)
    {
        const std::uint64_t i = indices[k];
        const double x = axes->XToDevice(provider->GetX(i));
        const double y = axes->YToDevice(provider->GetY(i));
        // The segment that leads to a change is added before the test and so takes the old style.
        // With flags 0, 0, 1, 1 the first stroke covers points 0 to 2 and the second points 2 to
        // 3.
        cairo_line_to(context, x, y);
        const std::uint64_t flags = provider->GetFlags(i);
        if (flags != previousFlags || k + 1 == indices.size())
        {
            // One stroke per run of equal flags, so the dash pattern runs on through the run.
            SetStyle(context, previousFlags);
            cairo_stroke(context);
            // Stroking clears the path, so the next run must start again at this point to stay
            // joined.
            cairo_move_to(context, x, y);
        }
        previousFlags = flags;
    }
    SetStyle(context, provider->GetFlags(indices.back()));
    // The path holds just a move here, so nothing is painted, but the stroke empties it;
    // cairo_restore would leave it in place.
    cairo_stroke(context);
    cairo_restore(context);
}

void VLineGraph::DrawRelative(cairo_t* context, const VIndexSpan& span)
{
    const VSeriesStyles styles{colour, secondColour, dash, secondDash};
    // For point i the callback adds the crossings of the segment from i - 1, in the order in which
    // the line meets them.
    const auto chunks = CollectSeriesChunks(*provider, *axes, span, styles,
                                            [this](std::uint64_t i, std::vector<VPlanePoint>& points)
                                            {
                                                const auto crossings =
                                                    WrapCrossings(provider->GetX(i - 1), provider->GetY(i - 1),
                                                                  provider->GetX(i), provider->GetY(i));
                                                points.insert(points.end(), crossings.begin(), crossings.end());
                                            });
    axes->GetArea()->Clip(context, clipSides);
    SetLineWidthMm(context, *axes, width);
    cairo_new_path(context);
    for (const auto& chunk : chunks)
    {
        for (const auto& point : chunk.points)
            cairo_line_to(context, point.x, point.y);
        SetSourceColour(context, chunk.colour);
        SetDashMm(context, *axes, chunk.dash);
        cairo_stroke(context);
        cairo_move_to(context, chunk.points.back().x, chunk.points.back().y);
    }
    cairo_restore(context);
}

// Returns the crossings in pairs, the edge where the line leaves and then the opposite edge at the
// same x. Since the caller joins all points, each jump shows as an upright stroke across the area.
// A segment that stays within one area height gives none.
std::vector<VPlanePoint> VLineGraph::WrapCrossings(double x0, double y0, double x1, double y1) const
{
    std::vector<VPlanePoint> crossings;
    const double height = axes->GetArea()->GetHeight();
    if (!(height > 0))
        return crossings;
    // Device heights before the wrap of YToDevice.
    const double zero = height * axes->GetZeroPositionY() * 0.01;
    // Subtracted because device y grows downwards. The zero position is a percentage of the
    // height, so 50 in an area 200 high puts zero at 100.
    double t = zero - axes->CmToDeviceY(axes->DataDistanceToCmY(y0 - axes->GetOriginY()));
    double u = zero - axes->CmToDeviceY(axes->DataDistanceToCmY(y1 - axes->GetOriginY()));
    if (!std::isfinite(t) || !std::isfinite(u))
        return crossings;
    const double a = axes->XToDevice(x0);
    const double b = axes->XToDevice(x1);
    // Shift both ends by whole heights until the start lies in the area: in (0, H] from above, [0, H) from below.
    if (t > height || t < 0)
    {
        // With a height of 100, t = 250 and u = 420 become 50 and 220. A start of -30 becomes 70,
        // and one of 200 becomes 100, not 0, because it comes from above. Both ends move by the
        // same amount, so the slope is kept.
        double start = std::fmod(t, height);
        if (start < 0)
            start += height;
        else if (start == 0 && t > 0)
            start = height;
        u -= t - start;
        t = start;
    }
    const VLineEquation line = LineByTwoPoints({a, t}, {b, u});
    // Strict at both ends, so a crossing at an end point of the segment is not counted.
    const auto inside = [a, b](double x) { return a < x && x < b; };
    if (u > height)
    {
        // With a height of 100, t = 50 and u = 220, the line crosses at 100 and 200; 300 lies
        // beyond the segment's end and stops the walk.
        for (int k = 1; k <= MAX_WRAP_CROSSINGS; ++k)
        {
            const VPlanePoint at = LineIntersection(line, HorizontalLine(k * height));
            if (!inside(at.x))
                break;
            crossings.push_back({at.x, height});
            crossings.push_back({at.x, 0});
        }
    }
    else if (u < 0)
    {
        // Upwards the first edge is the top at 0, so k starts at 0, and the line comes back at the
        // bottom.
        for (int k = 0; k <= MAX_WRAP_CROSSINGS; ++k)
        {
            const VPlanePoint at = LineIntersection(line, HorizontalLine(-k * height));
            if (!inside(at.x))
                break;
            crossings.push_back({at.x, 0});
            crossings.push_back({at.x, height});
        }
    }
    return crossings;
}
