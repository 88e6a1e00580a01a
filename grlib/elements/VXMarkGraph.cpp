/*
 * Works out the start and end of the ticks once from the edge setting, then strokes one tick per
 * visible point and, if asked, writes its label at the tick's end.
 */
#include "grlib/elements/VXMarkGraph.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/providers/VDataProvider.h"

VXMarkGraph::VXMarkGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                         VColour secondColour, double width, double markLength, std::int32_t edge, bool showLabels)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), secondColour(secondColour), width(width),
      markLength(markLength), edge(edge), showLabels(showLabels)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VXMarkGraph::Draw(cairo_t* context)
{
    if (!provider || !axes)
        NULL_POINTER_ERROR;
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    // Not CLIP_AREA: the outside ticks lie above 0 or below the area's height.
    axes->GetArea()->Clip(context, CLIP_HORIZONTAL);
    cairo_new_path(context);
    const double height = axes->GetArea()->GetHeight();
    const double length = axes->CmToDeviceX(markLength / 10);
    // These are the values for XMARK_BOTTOM_INSIDE, which the default case keeps. With height 100
    // and length 5 the ticks run from 100 to 95; top inside gives 5 to 0, top outside 0 to -5,
    // bottom outside 100 to 105.
    double start = height;
    double end = height - length;
    switch (edge)
    {
    case XMARK_TOP_INSIDE:
        start = length;
        end = 0;
        break;
    case XMARK_TOP_OUTSIDE:
        start = 0;
        end = -length;
        break;
    case XMARK_BOTTOM_OUTSIDE:
        start = height;
        end = height + length;
        break;
    default:
        break;
    }
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const double x = axes->XToDevice(provider->GetX(i));
        SetSourceColour(context, provider->GetFlags(i) == 0 ? colour : secondColour);
        SetLineWidthMm(context, *axes, width);
        cairo_move_to(context, x, start);
        cairo_line_to(context, x, end);
        cairo_stroke(context);
        if (showLabels)
        {
            // Set again because a flagged point has left the second colour in force; labels keep
            // the first colour.
            SetSourceColour(context, colour);
            SetBaseFont(context, *axes, GetFontArialBold());
            const std::wstring label = provider->GetLabel(i);
            cairo_text_extents_t extents;
            TextExtents(context, label, &extents);
            // Centred on the tick, with the baseline at the tick's end, so a label of a top inside
            // tick stands on the area's top edge.
            cairo_move_to(context, x - extents.width / 2, end);
            ShowText(context, label);
        }
    }
    cairo_restore(context);
}
