/*
 * Lists graph names in the order in which they were added, below an optional title. Names and
 * point counts are read from the providers at each draw, so the list follows their present state.
 */
#include "grlib/elements/VLegendElement.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"

VLegendElement::VLegendElement(std::shared_ptr<VAxes> axes, bool showTitle)
    : axes(std::move(axes)), showTitle(showTitle)
{
    if (!this->axes)
        NULL_POINTER_ERROR;
}

void VLegendElement::AddItem(std::shared_ptr<VDataProvider> provider, VColour colour)
{
    // Rejected on entry, because Draw uses each stored provider without a test.
    if (!provider)
        NULL_POINTER_ERROR;
    items.push_back({std::move(provider), colour});
}

void VLegendElement::Draw(cairo_t* context)
{
    const double spacing = axes->CmToDeviceY(0.01);
    const double left = axes->CmToDeviceX(0.1);
    axes->GetArea()->Clip(context, CLIP_AREA);
    SetBaseFont(context, *axes, GetFontArial());
    int line = 1;
    if (showTitle)
    {
        cairo_text_extents_t extents;
        TextExtents(context, axes->GetYLegend(), &extents);
        SetSourceColour(context, BLACK_COLOUR);
        cairo_move_to(context, left, extents.height + spacing);
        ShowText(context, axes->GetYLegend());
        line = 2;
    }
    for (const VItem& item : items)
    {
        if (item.provider->GetCount() == 0)
            continue;
        SetSourceColour(context, item.colour);
        cairo_text_extents_t extents;
        TextExtents(context, item.provider->GetName(), &extents);
        cairo_move_to(context, left, (extents.height + spacing) * line);
        ShowText(context, item.provider->GetName());
        ++line;
    }
    cairo_restore(context);
}
