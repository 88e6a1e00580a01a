/*
 * Strokes the chunks that CollectSeriesChunks makes of the visible points, each in its own colour.
 * The end of one chunk is handed on as the start of the next, so the line stays joined where the
 * colour changes.
 */
#include "grlib/elements/VSplineGraph.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/SeriesChunks.h"
#include "grlib/providers/VDataProvider.h"

VSplineGraph::VSplineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                           VColour secondColour, double width, std::int32_t clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), secondColour(secondColour), width(width),
      clipSides(clipSides)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VSplineGraph::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    const auto chunks = CollectSeriesChunks(*provider, *axes, *span, {colour, secondColour, {}, {}}, nullptr);
    axes->GetArea()->Clip(context, clipSides);
    SetLineWidthMm(context, *axes, width);
    // Drops any current point left by earlier drawing; the start of the first chunk depends on
    // there being none.
    cairo_new_path(context);
    for (const auto& chunk : chunks)
    {
        // Of five points p[2] and p[4] end curves, with the pairs p[0], p[1] and p[2], p[3] as
        // control points; fewer than three points give no curve.
        const auto& p = chunk.points;
        // Without a current point cairo starts the first piece at its first control point, p[0].
        for (std::size_t k = 2; k < p.size(); k += 2)
            cairo_curve_to(context, p[k - 2].x, p[k - 2].y, p[k - 1].x, p[k - 1].y, p[k].x, p[k].y);
        SetSourceColour(context, chunk.colour);
        cairo_stroke(context);
        // Stroking clears the current point, so it is set again for the next chunk; a chunk must
        // therefore hold at least one point.
        cairo_move_to(context, p.back().x, p.back().y);
    }
    cairo_restore(context);
}
