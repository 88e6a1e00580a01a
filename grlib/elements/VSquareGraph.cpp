/*
 * Draws a filled and outlined box for each visible point, with its label on top when labels are
 * on. A box is finished, text included, before the next begins, so a later box covers an earlier
 * one where they overlap.
 */
#include "grlib/elements/VSquareGraph.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VDataProvider.h"

VSquareGraph::VSquareGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour outlineColour,
                           VColour fillColour, double width, std::int32_t clipSides, bool showLabels)
    : provider(std::move(provider)), axes(std::move(axes)), outlineColour(outlineColour), fillColour(fillColour),
      width(width), clipSides(clipSides), showLabels(showLabels)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VSquareGraph::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    axes->GetArea()->Clip(context, clipSides);
    cairo_new_path(context);
    SetLineWidthMm(context, *axes, width);
    const double areaWidth = axes->GetArea()->GetWidth();
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const double x = provider->GetX(i);
        const double y = provider->GetY(i);
        const double x1 = axes->XToDevice(x);
        const double y1 = axes->YToDevice(y);
        const double x2 = axes->XToDevice(x + provider->GetSizeX(i));
        const double y2 = axes->YToDevice(y + provider->GetSizeY(i));
        // A point without an extent still shows as a box one device unit across.
        const double w = x2 - x1 == 0 ? 1 : x2 - x1;
        // Width and height may be negative, for instance when y2 lies above y1; cairo_rectangle
        // accepts that, so the corners are not sorted.
        const double h = y2 - y1 == 0 ? 1 : y2 - y1;
        cairo_rectangle(context, x1, y1, w, h);
        FillAndOutline(context, fillColour, outlineColour);
        if (showLabels)
        {
            // Keeps the state set for the label from reaching the next box.
            cairo_save(context);
            const std::wstring label = provider->GetLabel(i);
            const cairo_text_extents_t extents = PrepareLabel(context, *axes, label);
            // Averages the ends of the visible part: x1 = -40 and x2 = 100 in an area 300 wide
            // give 50, not 30.
            const double middle = (std::max(0.0, x1) + std::min(areaWidth, x2)) / 2;
            // Text stands on its baseline, so the baseline goes half the text height below the
            // box's middle.
            cairo_move_to(context, middle - extents.width / 2, (y1 + y2) / 2 + extents.height / 2);
            ShowText(context, label);
            cairo_restore(context);
        }
    }
    cairo_restore(context);
}
