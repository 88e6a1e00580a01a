/*
 * Draws stations, buildings and platforms as small figures in centimetres around an anchor at the
 * origin, with y growing downwards, so that masts reach into negative y. A profile is either a
 * plain stem or a sign built from variant and side; a situation figure is shifted off the middle
 * line and sized by the object's length. The figures return their extents, and because cairo's
 * fill, stroke and clip consume the path, the extents are taken while the path still exists.
 */
#include "grlib/elements/VStationGlyphs.h"

#include <algorithm>
#include <numbers>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/VGlyphPen.h"

namespace
{
constexpr double Pi = std::numbers::pi;
constexpr VColour Grey = 0xC0C0C0FF;

// The side must be 1 or -1 for the variants that use it, all but 2 and 7, as it is a factor of the
// arc angles; DrawProfile checks it with GlyphHasSide. The default case draws variant 7.
VGlyphExtents StationProfile(VGlyphPen& pen, int variant, int side)
{
    cairo_t* context = pen.Context();
    const double s = side;
    switch (variant)
    {
    case 0:
    {
        pen.Polyline({{0, 0}, {0, -4.2}});
        pen.Circle(0, -3.6, 0.6);
        pen.Circle(0, -3.6, 0.5);
        const VGlyphExtents extents = pen.StrokeFigure();
        pen.MoveTo(0, -4.1);
        // With side 1 the arc runs from -90 to 90 degrees through 0, the right half. With side -1
        // it runs from 90 to -90, which cairo takes as 270, through 180, the left half. The fill
        // closes either one along the mast.
        pen.Arc(0, -3.6, 0.5, -s * Pi / 2, s * Pi / 2);
        cairo_fill(context);
        return extents;
    }
    case 1:
        // The half ring between the radii 0.4 and 0.5 on the side.
        pen.MoveTo(0, -4);
        pen.Arc(0, -3.5, 0.5, -s * Pi / 2, s * Pi / 2);
        pen.LineTo(0, -3.1);
        // The inner arc runs back against the outer one, so the fill leaves the inner half disc
        // empty.
        pen.ArcNegative(0, -3.5, 0.4, s * Pi / 2, -s * Pi / 2);
        pen.LineTo(0, -4);
        cairo_fill(context);
        // The full outline gives the extents, since the filled half lies within it.
        pen.Polyline({{0, 0}, {0, -4}});
        pen.Circle(0, -3.5, 0.5);
        pen.Circle(0, -3.5, 0.4);
        return pen.StrokeFigure();
    case 2:
        pen.Polyline({{0, 0}, {0, -4}});
        pen.Circle(0, -3.5, 0.5);
        return pen.StrokeFigure();
    case 3:
        pen.MoveTo(0, -4);
        pen.Arc(0, -3.5, 0.5, -s * Pi / 2, s * Pi / 2);
        cairo_fill(context);
        pen.Polyline({{0, 0}, {0, -4}});
        pen.Circle(0, -3.5, 0.5);
        return pen.StrokeFigure();
    case 4:
    case 5:
    {
        // A half circle on the side of the mast top, closed by the mast; filled for variant 5.
        pen.Polyline({{0, 0}, {0, -4}});
        // For side 1 the arc begins where the mast ends. For side -1 it begins at the bottom, (0,
        // -3), and cairo first adds a joining line down the mast, so the half circle is closed
        // either way.
        pen.Arc(0, -3.5, 0.5, -s * Pi / 2, s * Pi / 2);
        const VGlyphExtents extents = pen.Extents();
        // Preserving keeps the path for the stroke that follows.
        if (variant == 5)
            cairo_fill_preserve(context);
        cairo_stroke(context);
        return extents;
    }
    case 6:
        // The lower quarter ring on the side.
        if (side == 1)
        {
            // The outer arc goes from the rim to the bottom and the inner one back. On the right
            // that is 0 to 90 degrees, on the left 180 down to 90, so Arc and ArcNegative trade
            // places between the branches.
            pen.MoveTo(0.4, -4);
            pen.LineTo(0.5, -4);
            pen.Arc(0, -4, 0.5, 0, Pi / 2);
            pen.LineTo(0, -3.6);
            pen.ArcNegative(0, -4, 0.4, Pi / 2, 0);
        }
        else
        {
            pen.MoveTo(-0.4, -4);
            pen.LineTo(-0.5, -4);
            pen.ArcNegative(0, -4, 0.5, Pi, Pi / 2);
            pen.LineTo(0, -3.6);
            pen.Arc(0, -4, 0.4, Pi / 2, Pi);
        }
        cairo_fill(context);
        pen.Polyline({{0, 0}, {0, -4}, {0.5, -4}});
        pen.Arc(0, -4, 0.5, 0, Pi);
        pen.LineTo(0, -4);
        return pen.StrokeFigure();
    default:
        pen.Polyline({{0, 0}, {0, -3.4}});
        pen.Rectangle(-0.5, -3.4, 1, 0.4);
        return pen.StrokeFigure();
    }
}

// Follows the conventions of StationProfile, but here each variant uses the side; the default case
// draws variant 4.
VGlyphExtents BuildingProfile(VGlyphPen& pen, int variant, int side)
{
    cairo_t* context = pen.Context();
    const double s = side;
    switch (variant)
    {
    case 1:
        pen.MoveTo(0, -2.5);
        pen.Arc(0, -2.25, 0.25, -s * Pi / 2, s * Pi / 2);
        cairo_fill(context);
        pen.Polyline({{0, 0}, {0, -2.5}});
        pen.Circle(0, -2.25, 0.25);
        return pen.StrokeFigure();
    case 2:
    {
        pen.Polyline({{0, 0}, {0, -3}});
        pen.Polyline({{0, -2.5}, {-0.5, -3}, {0.5, -3}, {0, -2.5}});
        const VGlyphExtents extents = pen.StrokeFigure();
        // The sign is a triangle standing on its tip; the factor s mirrors the outer corner, so
        // the half on the object's side is filled.
        pen.Polyline({{0, -2.5}, {0, -3}, {0.5 * s, -3}, {0, -2.5}});
        cairo_fill(context);
        return extents;
    }
    case 3:
    {
        pen.Polyline({{0, 0}, {0, -2}});
        pen.Rectangle(-0.5, -2.3, 1, 0.3);
        const VGlyphExtents extents = pen.StrokeFigure();
        // The box's upper right or lower left half along its diagonal.
        if (side == 1)
            pen.Polyline({{-0.5, -2.3}, {0.5, -2}, {0.5, -2.3}, {-0.5, -2.3}});
        else
            pen.Polyline({{-0.5, -2.3}, {0.5, -2}, {-0.5, -2}, {-0.5, -2.3}});
        cairo_fill(context);
        return extents;
    }
    default:
    {
        pen.Polyline({{0, 0}, {0, -2}});
        pen.Rectangle(-0.5, -2.3, 1, 0.3);
        pen.Polyline({{-0.5, -2.3}, {0.5, -2}});
        pen.Polyline({{0.5, -2.3}, {-0.5, -2}});
        const VGlyphExtents extents = pen.StrokeFigure();
        // The diagonals cross at the box's middle, y = (-2.3 - 2) / 2 = -2.15; the quarter of the
        // box facing the object's side is filled.
        pen.Polyline({{0, -2.15}, {0.5 * s, -2}, {0.5 * s, -2.3}});
        cairo_fill(context);
        return extents;
    }
    }
}

// Left objects stand the distance above the middle line, all others below it.
void MoveOffMiddleLine(VGlyphPen& pen, int side, double distance)
{
    pen.Translate(0, side == -1 ? -distance : distance);
}

VGlyphExtents StationSituation(VGlyphPen& pen, double length)
{
    // The minimum keeps short stations visible: 0.2 cm on paper is widened to 0.6, from -0.3 to
    // 0.3 around the anchor. A zero length is drawn the same way.
    const double width = std::max(pen.LengthCm(length), 0.6);
    pen.Rectangle(-width / 2, -0.15, width, 0.3);
    const VGlyphExtents extents = pen.StrokeFigure();
    // The caption comes after the extents are taken, so they cover the box alone.
    pen.ShowCentredText(L"ПЗ", 0, 0.5);
    return extents;
}

VGlyphExtents BuildingSituation(VGlyphPen& pen, double length)
{
    // The minimum makes the shortest building a square of 0.3 cm.
    const double width = std::max(pen.LengthCm(length), 0.3);
    pen.Rectangle(-width / 2, -0.15, width, 0.3);
    const VGlyphExtents extents = pen.Extents();
    SetSourceColour(pen.Context(), Grey);
    cairo_fill(pen.Context());
    SetSourceColour(pen.Context(), BLACK_COLOUR);
    // The fill has used up the path, so the rectangle is built again for the outline.
    pen.Rectangle(-width / 2, -0.15, width, 0.3);
    cairo_stroke(pen.Context());
    return extents;
}

VGlyphExtents PlatformSituation(VGlyphPen& pen, double length, bool dashed)
{
    cairo_t* context = pen.Context();
    const double band = pen.LengthCm(length);
    cairo_save(context);
    pen.Rectangle(0, -0.15, band, 0.3);
    const VGlyphExtents extents = pen.Extents();
    cairo_clip(context);
    // Diagonals 0.3 cm apart; counted rather than summed so that a long platform gets no extra line.
    const double from = std::min(band, 0.0);
    // A negative band runs to the left of the anchor, so its ends are put in order for the loop.
    const double to = std::max(band, 0.0);
    for (int step = 0; from + step * 0.3 < to; ++step)
    {
        // A band of 1 cm gets diagonals at 0, 0.3, 0.6 and 0.9; the clip trims what leans over its
        // ends.
        const double f = from + step * 0.3;
        pen.Polyline({{f + 0.15, -0.15}, {f - 0.15, 0.15}});
    }
    cairo_stroke(context);
    cairo_restore(context);
    // Built again because cairo_clip consumed the first rectangle, and only after the restore, as
    // the clip would cut off the outer half of the outline.
    pen.Rectangle(0, -0.15, band, 0.3);
    // Set after the hatching, which therefore stays solid.
    if (dashed)
        pen.SetDash(0.6, 0.15);
    cairo_stroke(context);
    return extents;
}

// Draws the situation figure off the middle line inside its own save and restore.
template <typename Figure> VGlyphExtents OffMiddleLine(VGlyphPen& pen, int side, double distance, Figure figure)
{
    // Besides the shift, the restore undoes the colour and dash that a figure leaves set.
    cairo_save(pen.Context());
    MoveOffMiddleLine(pen, side, distance);
    const VGlyphExtents extents = figure();
    cairo_restore(pen.Context());
    return extents;
}
} // namespace

template <int Variant>
VGlyphExtents VStationGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    // Variants 2 and 7 look the same on either side and so need none. For the others a side of 0
    // would make both arc angles 0 and lose the half that marks the side.
    if (Variant != 2 && Variant != 7 && !GlyphHasSide(side))
        return DrawStemUp(context, axes);
    VGlyphPen pen(context, *axes);
    return StationProfile(pen, Variant, side);
}

template <int Variant>
VGlyphExtents VStationGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    // The filled half disc of variant 5 needs room beside the band.
    const double distance = Variant == 5 ? 1.4 : 0.7;
    // The figure is passed as a function so that it runs after the shift and can draw around y =
    // 0.
    return OffMiddleLine(pen, side, distance, [&] { return StationSituation(pen, length); });
}

template <int Variant>
VGlyphExtents VBuildingGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    if (!GlyphHasSide(side))
        return DrawStemUp(context, axes);
    VGlyphPen pen(context, *axes);
    return BuildingProfile(pen, Variant, side);
}

template <int Variant>
VGlyphExtents VBuildingGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    // The box is 0.3 cm high around its centre, so it lies from 0.15 to 0.45 cm off the middle
    // line.
    return OffMiddleLine(pen, side, 0.3, [&] { return BuildingSituation(pen, length); });
}

template <int Variant>
VGlyphExtents VPlatformGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    return DrawStemUp(context, axes);
}

template <int Variant>
VGlyphExtents VPlatformGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return OffMiddleLine(pen, side, 0.3,
                         [&]
                         {
                             // Unlike stations and buildings, a platform has no minimum width;
                             // without a length there is no band to hatch.
                             if (length == 0)
                                 return DrawEmpty(context, axes);
                             return PlatformSituation(pen, length, Variant == 2);
                         });
}

// The member definitions live here and the header declares these instantiations extern, so a new
// variant needs a line here too or it will not link.
template class VStationGlyph<0>;
template class VStationGlyph<1>;
template class VStationGlyph<2>;
template class VStationGlyph<3>;
template class VStationGlyph<4>;
template class VStationGlyph<5>;
template class VStationGlyph<6>;
template class VStationGlyph<7>;
template class VBuildingGlyph<1>;
template class VBuildingGlyph<2>;
template class VBuildingGlyph<3>;
template class VBuildingGlyph<4>;
template class VPlatformGlyph<1>;
template class VPlatformGlyph<2>;
