/*
 * Draws a filled, outlined rectangle for each visible point of the provider, from its y to the
 * zero line, and optionally a label centred in it. Each bar is finished before the next begins, so
 * its path can be measured alone to place the label.
 */
#include "grlib/elements/VBarGraph.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VDataProvider.h"

VBarGraph::VBarGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour outlineColour,
                     VColour fillColour, double width, std::int32_t clipSides, bool showLabels)
    : provider(std::move(provider)), axes(std::move(axes)), outlineColour(outlineColour), fillColour(fillColour),
      width(width), clipSides(clipSides), showLabels(showLabels)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VBarGraph::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    // Leaving here needs no cairo_restore, because Clip has not been called yet.
    if (!span)
        return;
    axes->GetArea()->Clip(context, clipSides);
    cairo_new_path(context);
    SetLineWidthMm(context, *axes, width);
    const double zero = axes->YToDevice(0);
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const double x1 = axes->XToDevice(provider->GetX(i));
        const double y = axes->YToDevice(provider->GetY(i));
        const double x2 = axes->XToDevice(provider->GetX(i) + provider->GetSizeX(i));
        // A bar with no width on the device is skipped together with its label.
        if (x1 == x2)
            continue;
        // The height is signed: with zero at 100, y = 40 gives 60 and y = 130 gives -30, a
        // rectangle that covers 100 to 130.
        cairo_rectangle(context, x1, y, x2 - x1, zero - y);
        double left = 0, top = 0, right = 0, bottom = 0;
        // Measured while the path still exists; the extents come back in order even for a negative
        // height.
        cairo_path_extents(context, &left, &top, &right, &bottom);
        FillAndOutline(context, fillColour, outlineColour);
        if (showLabels)
        {
            cairo_save(context);
            const std::wstring label = provider->GetLabel(i);
            const cairo_text_extents_t extents = PrepareLabel(context, *axes, label);
            // The text runs upward, so its height counts across the bar and it starts half its
            // width below the middle. For a bar from 50 to 150 and a text 40 wide it starts at 120
            // and ends at 80.
            ShowTextTurnedUp(context, (left + right) / 2 + extents.height / 2, (top + bottom) / 2 + extents.width / 2,
                             label);
            cairo_restore(context);
        }
    }
    cairo_restore(context);
}
