/*
 * Labels the points of the visible span, whose first and last index are both included. Without a
 * span Draw leaves before Clip, so there is no state to restore. For each point the low code picks
 * the font and the end at which the text stands.
 */
#include "grlib/elements/VPkElement.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/providers/VDataProvider.h"

VPkElement::VPkElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, bool showLabels)
    : provider(std::move(provider)), axes(std::move(axes)), showLabels(showLabels)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VPkElement::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    axes->GetArea()->Clip(context, CLIP_HORIZONTAL);
    SetLineWidthCm(context, *axes, 0.02);
    SetSourceColour(context, BLACK_COLOUR);
    if (showLabels)
    {
        const double gap = axes->CmToDeviceX(0.1);
        for (std::uint64_t i = span->first; i <= span->last; ++i)
        {
            // The coordinates provider's kinds: 0 and 1 whole kilometres, 2 pickets, 3 and 4 the partial
            // kilometres at the ride's ends, which are not labelled.
            const std::int32_t code = LowCode(provider->GetFlags(i));
            if (code < 0 || code > 2)
                continue;
            // The font has to be set before the text is measured, since the width of a picket's
            // label decides where it starts.
            SetBaseFont(context, *axes, code == 2 ? GetFontArial() : GetFontArialBold());
            const std::wstring label = provider->GetLabel(i);
            cairo_text_extents_t extents;
            TextExtents(context, label, &extents);
            const double x = provider->GetX(i);
            // With a gap of 4, a text 30 wide starts at 166 for a picket that ends at 200; a
            // kilometre that starts at 100 has its text at 104.
            const double textX =
                code == 2 ? axes->XToDevice(x + provider->GetSizeX(i)) - extents.width - gap : axes->XToDevice(x) + gap;
            // The y given is the baseline, so adding the text's height puts its top about one gap
            // below the upper edge.
            cairo_move_to(context, textX, gap + extents.height);
            ShowText(context, label);
        }
    }
    cairo_restore(context);
}
