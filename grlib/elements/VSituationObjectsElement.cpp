/*
 * Draws one horizontal line through the middle of the band, then for each visible point its
 * pictogram and, where the glyph asks for one, a number. The constructor stores what Draw needs
 * and raises an error on a null pointer. Draw leaves before touching the context when nothing is
 * visible.
 */
#include "grlib/elements/VSituationObjectsElement.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/ObjectGlyphFactory.h"
#include "grlib/providers/VDataProvider.h"

VSituationObjectsElement::VSituationObjectsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                                   VColour colour, VColour fillColour, std::int32_t clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), fillColour(fillColour), clipSides(clipSides)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VSituationObjectsElement::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    const VArea& area = *axes->GetArea();
    // Clip opens the save that the last cairo_restore closes, so a return added between them would
    // leave the context unbalanced.
    area.Clip(context, clipSides);
    SetLineWidthCm(context, *axes, 0.02);
    const double middle = area.GetHeight() / 2;
    SetFont(context, GetFontArial(), axes->GetBaseFontSize());
    SetSourceColour(context, colour);
    // Over the provider's whole x range; the clip cuts it.
    cairo_move_to(context, axes->XToDevice(provider->GetMinX()), middle);
    cairo_line_to(context, axes->XToDevice(provider->GetMaxX()), middle);
    cairo_stroke(context);

    const double gap = axes->CmToDeviceY(0.1);
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const double x = axes->XToDevice(provider->GetX(i));
        cairo_save(context);
        // The glyph draws around the origin, so the origin goes to the object's x on the middle
        // line. The restore also drops any font or colour the glyph sets, which the number below
        // relies on.
        cairo_translate(context, x, middle);
        CreateObjectGlyph(provider, i)->DrawSituation(context, axes);
        cairo_restore(context);

        const std::wstring label = provider->GetLabel(i);
        // Without a semicolon find gives npos and the whole label is kept; "12;A" gives "12".
        const std::wstring number = label.substr(0, label.find(L';'));
        cairo_text_extents_t extents;
        TextExtents(context, number, &extents);
        cairo_save(context);
        // The side sits in the upper 32 bits of the flags, read as signed: flags 0x100000005 give
        // 1, the right side.
        if (static_cast<std::int32_t>(provider->GetFlags(i) >> 32) == 1)
            cairo_translate(context, x, area.GetHeight() - gap);
        else
            cairo_translate(context, x - extents.width, gap + extents.height);
        if (CreateObjectGlyph(provider, i)->ShowSituationLabel())
        {
            cairo_move_to(context, 0, 0);
            ShowText(context, number);
        }
        cairo_restore(context);
    }
    cairo_restore(context);
}
