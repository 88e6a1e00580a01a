/*
 * Walks the provider from its first point up to the left edge of the axes, remembering the latest
 * label that qualifies, and then writes that single text beside the lower left corner of the area.
 * Nothing is kept between draws, so each draw repeats the walk.
 */
#include "grlib/elements/VPreviousKmElement.h"

#include <string>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/providers/VDataProvider.h"

VPreviousKmElement::VPreviousKmElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VDataProvider> provider)
    : axes(std::move(axes)), provider(std::move(provider))
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VPreviousKmElement::Draw(cairo_t* context)
{
    std::wstring text;
    const double minX = axes->GetMinX();
    // The walk ends at the first x that is not below the minimum, which is why the ascending order
    // matters. With kilometres at 1, 2 and 3 and a minimum of 3, the label of 2 is taken.
    for (std::uint64_t i = 0; i < provider->GetCount() && provider->GetX(i) < minX; ++i)
    {
        const std::uint64_t flags = provider->GetFlags(i);
        if (flags == 0 || flags == 1)
            text = provider->GetLabel(i);
    }

    // Only the origin moves to the area's corner: the text stands outside the area.
    axes->GetArea()->Clip(context, CLIP_NONE);
    SetBaseFont(context, *axes, GetFontArialBold());
    cairo_text_extents_t extents;
    TextExtents(context, text, &extents);
    // Under the bottom edge, or just above it when the picture ends there.
    const double height = axes->GetArea()->GetHeight();
    // The text height is added because cairo places text by its baseline.
    const double below = height + axes->CmToDeviceY(0.1) + extents.height;
    cairo_move_to(context, -extents.width - axes->CmToDeviceX(0.1),
                  PictureReachesDownTo(context, below) ? below : height - axes->CmToDeviceY(0.1));
    ShowText(context, text);
    cairo_restore(context);
}
