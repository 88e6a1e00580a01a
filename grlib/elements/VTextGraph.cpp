/*
 * Writes the label of each visible point, centred on the point's extent along x. Draw finds the
 * visible span, clips, sets one font and passes each label to ShowPlacedText, first moving upright
 * labels along an edge so that they don't overlap.
 */
#include "grlib/elements/VTextGraph.h"

#include <algorithm>
#include <limits>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/PlacedText.h"
#include "grlib/providers/VDataProvider.h"

VTextGraph::VTextGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, std::int32_t orientation,
                       std::int32_t placement)
    : provider(std::move(provider)), axes(std::move(axes)), orientation(orientation), placement(placement)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VTextGraph::Draw(cairo_t* context)
{
    // Leaving here, before Clip, keeps the closing cairo_restore from running without its matching
    // save.
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    axes->GetArea()->Clip(context, CLIP_HORIZONTAL);
    SetSourceColour(context, BLACK_COLOUR);
    SetBaseFont(context, *axes, GetFontArial());
    // The range test relies on the inside placements being consecutive values from bottom to top.
    const bool alongEdge =
        orientation == TEXT_VERTICAL && placement >= PLACE_BOTTOM_INSIDE && placement <= PLACE_TOP_INSIDE;
    const double gap = axes->CmToDeviceX(0.1);
    double previous = std::numeric_limits<double>::lowest();
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        cairo_save(context);
        const std::wstring label = provider->GetLabel(i);
        cairo_text_extents_t extents;
        TextExtents(context, label, &extents);
        double x = axes->XToDevice(provider->GetX(i) + provider->GetSizeX(i) * 0.5);
        const double y = axes->YToDevice(provider->GetY(i));
        if (alongEdge)
        {
            // An upright text takes up its height along x. With a height of 10 and a gap of 4,
            // labels at 100, 105 and 130 land at 100, 114 and 130. The lowest double as the
            // starting value leaves the first label in place, and the points have to come in
            // ascending x, since a label only ever moves right.
            x = std::max(x, previous + extents.height + gap);
            previous = x;
        }
        ShowPlacedText(context, *axes, x, y, label, orientation, placement, 0.1);
        cairo_restore(context);
    }
    cairo_restore(context);
}
