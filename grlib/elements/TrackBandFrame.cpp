/*
 * Frames and small helpers for bands that draw one figure per object. DrawOutlineBand wraps its
 * shape in a figure and hands it to DrawFigureBand, which finds the visible span, sets the clip
 * and style once and strokes point by point.
 */
#include "grlib/elements/TrackBandFrame.h"

#include <algorithm>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VDataProvider.h"

VBandEnds DeviceEnds(const VDataProvider& provider, const VAxes& axes, std::uint64_t index)
{
    const double x = provider.GetX(index);
    const double x1 = axes.XToDevice(x);
    // The size is added in axis units before the conversion, so both ends go through the same
    // mapping.
    const double x2 = axes.XToDevice(x + provider.GetSizeX(index));
    return {std::min(x1, x2), std::max(x1, x2)};
}

std::int32_t LowCode(std::uint64_t flags)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(flags & 0xFFFFFFFFu));
}

std::int32_t HighCode(std::uint64_t flags)
{
    // Flags of 0x0000000200000005 give 2 here and 5 from LowCode.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(flags >> 32));
}

void AddPolyline(cairo_t* context, std::initializer_list<VBandPoint> points)
{
    bool first = true;
    for (const VBandPoint& point : points)
    {
        if (first)
            cairo_move_to(context, point.x, point.y);
        else
            cairo_line_to(context, point.x, point.y);
        first = false;
    }
}

void DrawFigureBand(cairo_t* context, const VDataProvider& provider, const VAxes& axes, VColour colour,
                    double lineWidthMm, int clipSides, const VPointFigure& figure)
{
    // Checked before the clip, so that the early return leaves no state to restore.
    const auto span = GetVisibleSpan(provider, axes);
    if (!span)
        return;
    axes.GetArea()->Clip(context, clipSides);
    SetLineWidthMm(context, axes, lineWidthMm);
    SetSourceColour(context, colour);
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        figure(context, i);
        // Stroking also clears the path, so the next figure starts with an empty one.
        cairo_stroke(context);
    }
    cairo_restore(context);
}

void DrawOutlineBand(cairo_t* context, const VDataProvider& provider, const VAxes& axes, VColour colour,
                     const VOutlineShape& shape)
{
    const double d = axes.GetArea()->GetHeight();
    // The lambda may capture locals by reference because DrawFigureBand has finished with it when
    // it returns.
    DrawFigureBand(context, provider, axes, colour, 0.2, CLIP_AREA,
                   [&](cairo_t* context, std::uint64_t i)
                   {
                       const VBandEnds ends = DeviceEnds(provider, axes, i);
                       shape(context, ends.left, ends.right, d, i);
                   });
}
