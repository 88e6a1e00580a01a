/*
 * Strokes a vertical line and writes a label for each point in the index range that GetVisibleSpan
 * returns. Draw leaves before the clip when there is no such range, so that the clip and the
 * closing cairo_restore stay paired.
 */
#include "grlib/elements/VXLineGraph.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/providers/VDataProvider.h"

VXLineGraph::VXLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VDash dash,
                         VColour colour, double width, std::int32_t clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), dash(dash), colour(colour), width(width),
      clipSides(clipSides)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VXLineGraph::Draw(cairo_t* context)
{
    if (!provider || !axes)
        NULL_POINTER_ERROR;
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    axes->GetArea()->Clip(context, clipSides);
    // Drops any path left on the context, which the first stroke would otherwise draw too.
    cairo_new_path(context);
    const double height = axes->GetArea()->GetHeight();
    const double gap = axes->CmToDeviceX(0.1);
    // The span's last index is inclusive.
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const double x = axes->XToDevice(provider->GetX(i));
        SetSourceColour(context, colour);
        SetLineWidthMm(context, *axes, width);
        SetDashMm(context, *axes, dash);
        cairo_move_to(context, x, 0);
        cairo_line_to(context, x, height);
        cairo_stroke(context);
        SetBaseFont(context, *axes, GetFontArial());
        // Starts one gap left of the line and one gap above the area's bottom edge.
        ShowTextTurnedUp(context, x - gap, height - gap, provider->GetLabel(i));
    }
    cairo_restore(context);
}
