/*
 * Runs a caller's set-up and per-point drawing inside one clipped frame.
 */
#include "grlib/elements/GORSBandFrame.h"

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/providers/VDataProvider.h"

void DrawVisiblePoints(cairo_t* context, const VDataProvider& provider, const VAxes& axes, int clipSides,
                       const std::function<void(std::uint64_t index)>& visit, const std::function<void()>& setUp)
{
    axes.GetArea()->Clip(context, clipSides);
    // Runs even when no point is visible, and after the clip, so that the closing restore undoes
    // its settings too.
    setUp();
    if (const auto span = GetVisibleSpan(provider, axes))
        for (std::uint64_t i = span->first; i <= span->last; ++i)
            visit(i);
    cairo_restore(context);
}
