/*
 * Draws the visible points of a data provider as vertical lines from the y axis's zero to their
 * values, with an optional label past the end. The constructor tests both pointers once, and Draw
 * then uses them unchecked. Draw asks for the visible index span first and leaves before it
 * touches the context when there is none.
 */
#include "grlib/elements/VStickGraph.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/providers/VDataProvider.h"

VStickGraph::VStickGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                         VColour secondColour, double width, std::int32_t clipSides, bool showLabels)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), secondColour(secondColour), width(width),
      clipSides(clipSides), showLabels(showLabels)
{
    // The parameters hide the members and have been moved from, so the test must go through this.
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VStickGraph::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    axes->GetArea()->Clip(context, clipSides);
    cairo_new_path(context);
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const double value = provider->GetY(i);
        const double x = axes->XToDevice(provider->GetX(i));
        const double y = axes->YToDevice(value);
        SetLineWidthMm(context, *axes, width);
        SetSourceColour(context, provider->GetFlags(i) == 0 ? colour : secondColour);
        cairo_move_to(context, x, axes->YToDevice(0));
        cairo_line_to(context, x, y);
        cairo_stroke(context);
        if (showLabels)
        {
            const std::wstring label = provider->GetLabel(i);
            // Once the text is turned, its height runs along x, so half of it centres the label on
            // the stick.
            const cairo_text_extents_t extents = PrepareLabel(context, *axes, label);
            // 1 mm beyond the upper end of a stick up; 2.5 mm below the lower end of a stick down.
            const double gap = axes->CmToDeviceX(value >= 0 ? 0.1 : -0.25);
            ShowTextTurnedUp(context, x + extents.height / 2, y - gap, label);
        }
    }
    // Pairs with Clip above; a return added between the two would leave the clip on.
    cairo_restore(context);
}
