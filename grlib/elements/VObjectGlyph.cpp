/*
 * Draws the shared figures about the origin and returns the extents of each. These are taken
 * before the final stroke, because cairo_stroke empties the path. The figures add to the current
 * path, which therefore has to be empty when they are called.
 */
#include "grlib/elements/VObjectGlyph.h"

#include <numbers>

#include "baselib/settings/DeveloperSettings.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"

namespace
{
constexpr double StemLength = 2.3;
constexpr double PostLength = 1.5;
constexpr double PostCircleCentre = 1.25;
constexpr double PostCircleRadius = 0.25;
// Between the labels and the vertical through the origin, and below their start.
constexpr double LabelGap = 0.1;

// Measures the bare path without the line width; cairo gives four zeros for an empty path.
VGlyphExtents PathExtents(cairo_t* context)
{
    VGlyphExtents extents;
    cairo_path_extents(context, &extents.x1, &extents.y1, &extents.x2, &extents.y2);
    return extents;
}

// A negative length goes up, a positive one down. Stroke extents include the line width, so a stem
// 2 units wide reaches from x = -1 to 1, where the path alone would have no width.
VGlyphExtents DrawStem(cairo_t* context, const std::shared_ptr<VAxes>& axes, double length)
{
    cairo_move_to(context, 0, 0);
    cairo_line_to(context, 0, axes->CmToDeviceY(length));
    VGlyphExtents extents;
    cairo_stroke_extents(context, &extents.x1, &extents.y1, &extents.x2, &extents.y2);
    cairo_stroke(context);
    return extents;
}
} // namespace

VGlyphExtents VDefaultGlyph::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    return DrawStemUp(context, axes);
}

VGlyphExtents VDefaultGlyph::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    return DrawEmpty(context, axes);
}

VGlyphExtents DrawStemUp(cairo_t* context, const std::shared_ptr<VAxes>& axes)
{
    return DrawStem(context, axes, -StemLength);
}

VGlyphExtents DrawStemDown(cairo_t* context, const std::shared_ptr<VAxes>& axes)
{
    return DrawStem(context, axes, StemLength);
}

VGlyphExtents DrawEmpty(cairo_t* context, const std::shared_ptr<VAxes>&)
{
    return PathExtents(context);
}

VGlyphExtents DrawKmPostGlyph(cairo_t* context, const std::shared_ptr<VAxes>& axes, int side)
{
    const double s = side == 0 ? 1.0 : side;
    const double centre = axes->CmToDeviceY(PostCircleCentre);
    const double radius = axes->CmToDeviceY(PostCircleRadius);
    const double bottom = axes->CmToDeviceY(PostLength);
    const double quarter = std::numbers::pi / 2;

    // The half disc on the side: cairo joins the bottom of the circle to the arc's start at its top.
    cairo_move_to(context, 0, bottom);
    // Angles grow from the right towards the bottom. Side 1 goes from -90 to 90 degrees through
    // the right; side -1 goes from 90 to 270 through the left, as cairo adds a full turn to an end
    // angle below the start.
    cairo_arc(context, 0, centre, radius, -s * quarter, s * quarter);
    cairo_fill(context);

    cairo_move_to(context, 0, 0);
    cairo_line_to(context, 0, bottom);
    // Without a new sub-path cairo would draw a line from the foot of the post to the circle's
    // start point on the right.
    cairo_new_sub_path(context);
    cairo_arc(context, 0, centre, radius, 0, 2 * std::numbers::pi);
    const VGlyphExtents extents = PathExtents(context);
    cairo_stroke(context);
    return extents;
}

void DrawProfileLabels(cairo_t* context, const std::shared_ptr<VAxes>& axes, const std::wstring& label, bool showName,
                       bool showPicket)
{
    // The main-way object provider joins the name and "пк N+M" with ";"; anything between is not shown.
    const std::wstring name = label.substr(0, label.find(L';'));
    // "A;x;B" gives the name A and the picket B; "A;" gives an empty picket.
    const std::size_t lastSeparator = label.rfind(L';');
    const std::wstring picket = lastSeparator == std::wstring::npos ? label : label.substr(lastSeparator + 1);

    SetSourceColour(context, BLACK_COLOUR);
    SetFont(context, GetFontArial(), axes->CmToDeviceX(BASE_FONT_SIZE::Instance().GetValue()));
    const double above = -axes->CmToDeviceY(LabelGap);
    const double gap = axes->CmToDeviceX(LabelGap);
    if (showName)
    {
        ShowTextTurnedUp(context, -gap, above, name);
    }
    if (showPicket)
    {
        // With a gap of 4 and a height of 10 the baseline lies at 14, so the letters, whose tops
        // point left, fill 4 to 14 and stay right of the vertical.
        cairo_text_extents_t extents;
        TextExtents(context, picket, &extents);
        // Turned upward, the text's height becomes its width across the page.
        ShowTextTurnedUp(context, gap + extents.height, above, picket);
    }
}

// The static object keeps the face, so callers only borrow the pointer and must not destroy it.
cairo_font_face_t* GetGlyphFontArialBold()
{
    static const VFontFace face = CreateFontFace(L"Arial", 0, 1);
    return face.get();
}
