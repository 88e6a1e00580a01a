/*
 * Walks the provider's visible objects, draws a glyph for each kilometre post and, if wanted, its
 * label centred below. The glyph returns its extents, and these set the height at which the label
 * is placed.
 */
#include "grlib/elements/VKmElement.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/elements/VObjectGlyph.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
// The object type of a kilometre post.
constexpr std::int32_t KmPostType = 101;
} // namespace

VKmElement::VKmElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, bool showLabels)
    : provider(std::move(provider)), axes(std::move(axes)), showLabels(showLabels)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VKmElement::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    // Leaves before the clip, so no restore is due.
    if (!span)
        return;
    // Left and right only: the labels may reach below the band.
    axes->GetArea()->Clip(context, CLIP_HORIZONTAL);
    SetLineWidthCm(context, *axes, 0.02);
    SetSourceColour(context, BLACK_COLOUR);
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const std::uint64_t flags = provider->GetFlags(i);
        if (LowCode(flags) != KmPostType)
            continue;
        const double x = axes->XToDevice(provider->GetX(i));
        // The glyph is drawn around the origin, so it is moved to the post's x. The restore comes
        // before the label, whose position is given in the area's own coordinates.
        cairo_save(context);
        cairo_translate(context, x, 0);
        const VGlyphExtents post = DrawKmPostGlyph(context, axes, HighCode(flags));
        cairo_restore(context);
        if (showLabels)
        {
            SetBaseFont(context, *axes, GetFontArialBold());
            const std::wstring label = provider->GetLabel(i);
            cairo_text_extents_t extents;
            TextExtents(context, label, &extents);
            // Only the height of the post is used, so its own origin does not matter. With a gap
            // of 4, a post height of 20 and a text height of 10, the baseline is at 34.
            cairo_move_to(context, x - extents.width / 2,
                          axes->CmToDeviceX(0.1) + (post.y2 - post.y1) + extents.height);
            ShowText(context, label);
        }
    }
    cairo_restore(context);
}
