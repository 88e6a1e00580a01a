/*
 * Works in two passes over the visible objects. The first pass fixes where each figure stands, the
 * second draws the leader line, the pictogram and the labels from those stored places. The heights
 * along the bottom edge follow as an optional last step in the same drawing state. Objects are
 * addressed by their provider index throughout.
 */
#include "grlib/elements/VProfileObjectsElement.h"

#include <algorithm>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

#include "baselib/strlib/VException.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/ObjectGlyphFactory.h"
#include "grlib/providers/VDataProvider.h"

VProfileObjectsElement::VProfileObjectsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                               VColour colour, VColour fillColour, std::int32_t clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), fillColour(fillColour), clipSides(clipSides)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VProfileObjectsElement::Draw(cairo_t* context)
{
    // Tested before the clip, so that the early return leaves no context state to restore.
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    axes->GetArea()->Clip(context, clipSides);
    SetLineWidthCm(context, *axes, 0.02);
    SetSourceColour(context, colour);
    SetFont(context, GetFontArial(), axes->GetBaseFontSize());

    struct VPlacement
    {
        // The anchor is the object's own point on the profile and the figure is where its
        // pictogram stands; the two differ only for a pushed figure.
        double anchorX = 0;
        double anchorY = 0;
        double figureX = 0;
        double figureY = 0;
    };
    // Sized for the whole provider so that provider indices apply directly; entries outside the
    // visible span stay zero and are not read.
    std::vector<VPlacement> places(provider->GetCount());
    const double spacing = axes->CmToDeviceX(1);
    // The x of the last movable figure placed; none yet.
    std::optional<double> lastPlaced;
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        VPlacement& place = places.at(i);
        place.anchorX = place.figureX = axes->XToDevice(provider->GetX(i));
        place.anchorY = place.figureY = axes->YToDevice(provider->GetY(i));
        // A figure that cannot shift stays on its anchor and leaves lastPlaced alone, so it does
        // not push the movable ones after it.
        if (!CreateObjectGlyph(provider, i)->CanShift())
            continue;
        // The distance is taken from the previous figure's final x, so a push carries on to its
        // neighbours. With a spacing of 40 and anchors at 100, 110 and 150 the figures stand at
        // 100, 140 and 180. The lift starts from the object's own anchor and does not add up.
        if (lastPlaced && place.figureX - *lastPlaced < spacing)
        {
            place.figureX = *lastPlaced + spacing;
            place.figureY = place.anchorY - spacing;
        }
        lastPlaced = place.figureX;
    }

    for (std::uint64_t j = span->first; j <= span->last; ++j)
    {
        const VPlacement& place = places.at(j);
        cairo_move_to(context, place.anchorX, place.anchorY);
        cairo_line_to(context, place.figureX, place.figureY);
        cairo_stroke(context);

        cairo_save(context);
        cairo_translate(context, place.figureX, place.figureY);
        const VGlyphExtents extents = CreateObjectGlyph(provider, j)->DrawProfile(context, axes);
        // The labels start from the y2 edge of the extents that the pictogram just returned, so
        // the drawing has to come before them.
        cairo_translate(context, 0, extents.y2);
        const bool showPicket = CreateObjectGlyph(provider, j)->ShowPicket();
        const bool showName = CreateObjectGlyph(provider, j)->ShowName();
        DrawProfileLabels(context, axes, provider->GetLabel(j), showName, showPicket);
        cairo_restore(context);
    }

    if (VCalcOptions::Instance().GetVar(L"SHOW_STATION_OBJECTS_HEIGHT").IsYes())
        DrawHeights(context, span->first, span->last);
    cairo_restore(context);
}

// Relies on the origin, font and colour that Draw has set, so it must run before Draw restores the
// context.
void VProfileObjectsElement::DrawHeights(cairo_t* context, std::uint64_t first, std::uint64_t last) const
{
    const double bottom = axes->GetArea()->GetHeight() - axes->CmToDeviceY(0.1);
    const double gap = axes->CmToDeviceX(0.1);
    // Each distinct text once, at its first object, left to right and never overlapping the previous one.
    std::set<std::wstring> written;
    // The lowest value lets the first text stand at its own object, since the maximum below then
    // picks the object's x.
    double position = std::numeric_limits<double>::lowest();
    for (std::uint64_t i = first; i <= last; ++i)
    {
        const std::wstring text = provider->GetLabelX(i);
        // A repeated text is skipped before the position changes, so it takes up no room.
        if (!written.insert(text).second)
            continue;
        cairo_save(context);
        cairo_text_extents_t extents;
        TextExtents(context, text, &extents);
        // The position is the middle of the turned text, whose height now runs along x. With a gap
        // of 4, a height of 10, the previous middle at 100 and an object at 105, the new middle is
        // 114 and the baseline 119.
        position = std::max(position + gap + extents.height, axes->XToDevice(provider->GetX(i)));
        cairo_move_to(context, position + extents.height / 2, bottom);
        cairo_rotate(context, -std::numbers::pi / 2);
        ShowText(context, text);
        cairo_restore(context);
    }
}
