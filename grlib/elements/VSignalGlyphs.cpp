/*
 * Draws the pictograms of signals, posts and other track-side objects, each in two views. The
 * profile view rises from a foot at the origin, with negative y pointing up. The situation view is
 * a smaller plan figure that most glyphs first shift or turn according to the object's side. The
 * glyph templates pick a shape by their variant or kind, mostly through the helper functions,
 * which build a path with the pen, paint it and hand back its extents.
 */
#include "grlib/elements/VSignalGlyphs.h"

#include <numbers>
#include <vector>

#include "calclib/options/VCalcOptions.h"
#include "grlib/elements/VGlyphPen.h"

namespace
{
constexpr double Pi = std::numbers::pi;
// The mast and stem ends below already include this radius, so a change here means changing them
// too: a head whose lower centre is at -2.8 ends at -2.7, where its mast stops.
constexpr double CapsuleRadius = 0.1;
constexpr double LightRadius = 0.05;

// A vertical capsule whose outline reaches from top - radius to bottom + radius.
void Capsule(VGlyphPen& pen, double radius, double top, double bottom)
{
    // The first arc passes over the top from left to right and the second under the bottom from
    // right to left, so the outline comes back to its starting point.
    pen.MoveTo(-radius, top);
    pen.Arc(0, top, radius, Pi, 0);
    pen.LineTo(radius, bottom);
    pen.Arc(0, bottom, radius, 0, Pi);
    pen.LineTo(-radius, top);
}

// One head of a signal: a capsule and its lights, which divide the capsule's outer height evenly.
struct VSignalHead
{
    // Top and bottom are the centres of the end arcs, not the ends of the outline. The top is the
    // smaller number.
    double top;
    double bottom;
    int lights;
};

// Adds to the current path only; the caller strokes it. For {-2.9, -2.6, 2} the outline runs from
// -3.0 to -2.5, and the lights fall at thirds of that height, about -2.83 and -2.67.
void Head(VGlyphPen& pen, const VSignalHead& head)
{
    Capsule(pen, CapsuleRadius, head.top, head.bottom);
    const double outerTop = head.top - CapsuleRadius;
    const double outerHeight = head.bottom - head.top + 2 * CapsuleRadius;
    for (int k = 1; k <= head.lights; ++k)
        pen.Circle(0, outerTop + outerHeight * k / (head.lights + 1), LightRadius);
}

// The lowest head must end where MastTop puts the end of the mast, so the two tables change
// together. For variant 4 that is -2.4 + 0.1 = -2.3.
std::vector<VSignalHead> ProfileHeads(int variant)
{
    switch (variant)
    {
    case 1:
        return {{-2.9, -2.8, 1}};
    case 2:
        return {{-2.9, -2.6, 2}};
    case 3:
        return {{-2.9, -2.6, 3}};
    case 4:
        return {{-2.9, -2.4, 4}};
    default:
        // The three outlines touch: -3.0 to -2.5, -2.5 to -2.0 and -2.0 to -1.7.
        return {{-2.9, -2.6, 2}, {-2.4, -2.1, 2}, {-1.9, -1.8, 1}};
    }
}

// The top of the mast under the heads in the profile band.
double MastTop(int variant)
{
    // Variants 2 and 3 share the default here, whereas the default of ProfileHeads holds three
    // heads. A further variant therefore needs its own case in both.
    switch (variant)
    {
    case 1:
        return -2.7;
    case 4:
        return -2.3;
    case 5:
        return -1.7;
    default:
        return -2.5;
    }
}

// In each variant the lowest head ends at -0.25 + 0.1 = -0.15, which is the length of the stem
// drawn in DrawSituation.
std::vector<VSignalHead> SituationHeads(int variant)
{
    switch (variant)
    {
    case 1:
        return {{-0.35, -0.25, 1}};
    case 2:
        return {{-0.55, -0.25, 2}};
    case 3:
        return {{-0.55, -0.25, 3}};
    case 4:
        return {{-0.75, -0.25, 4}};
    default:
        return {{-1.35, -1.05, 2}, {-0.85, -0.55, 2}, {-0.35, -0.25, 1}};
    }
}

// A circle of the diameter from its top point, drawn once more over its first half, begun with a radius from the
// centre.
void Ring(VGlyphPen& pen, double y, double diameter)
{
    // The sweep is 3π, one and a half turns, and ends at the lowest point. Moving to the centre
    // first keeps the ring from being joined to the figure before it.
    pen.MoveTo(0, y);
    pen.Arc(0, y, diameter / 2, -Pi / 2, 5 * Pi / 2);
}

// Leaves the path unpainted, so that the caller can add a circle before the single stroke.
void IzostykPath(VGlyphPen& pen)
{
    pen.Polyline({{0, 0}, {0, -2.3}});
    pen.Polyline({{-0.15, -2.3}, {0.15, -2.3}});
    pen.Polyline({{-0.15, -2.25}, {-0.15, -2.35}});
    pen.Polyline({{0.15, -2.25}, {0.15, -2.35}});
}

bool OptionIsYes(const wchar_t* key)
{
    return VCalcOptions::Instance().GetVar(key).IsYes();
}

// The cross-arm of a line with an insulator on each end, hanging under it or standing on it.
VGlyphExtents CrossArm(VGlyphPen& pen, double insulatorY)
{
    // The arm lies at -2.3 and the insulators have a radius of 0.05. A centre at -2.35 therefore
    // sets them on top of the arm, and one at -2.25 hangs them beneath it.
    pen.Polyline({{0, 0}, {0, -2.3}});
    pen.Polyline({{-0.5, -2.3}, {0.5, -2.3}});
    pen.MoveTo(-0.5, -2.3);
    pen.Arc(-0.5, insulatorY, 0.05, 0, 2 * Pi);
    pen.MoveTo(0.5, -2.3);
    pen.Arc(0.5, insulatorY, 0.05, 0, 2 * Pi);
    return pen.StrokeFigure();
}

// Draws in whatever position and rotation the context already has; TurnSidePost has to run first.
VGlyphExtents SidePostSituation(VGlyphPen& pen, VSidePost kind)
{
    cairo_t* context = pen.Context();
    switch (kind)
    {
    case VSidePost::PowerLine:
    {
        const auto h = [&](double cm) { return pen.H(cm); };
        pen.Polyline({{0, -0.75}, {0, 0.75}});
        Ring(pen, -0.375, h(0.15));
        Ring(pen, 0.375, h(0.15));
        // Double arrowheads pointing outward at both ends.
        for (const double y : {0.65625, 0.5625})
        {
            // The tip is at y and the barbs run back toward the middle, hence the minus here and
            // the plus in the loop for the other end.
            pen.Polyline({{0, y}, {-h(0.075), y - h(0.075)}});
            pen.Polyline({{0, y}, {h(0.075), y - h(0.075)}});
        }
        for (const double y : {-0.65625, -0.5625})
        {
            pen.Polyline({{0, y}, {-h(0.075), y + h(0.075)}});
            pen.Polyline({{0, y}, {h(0.075), y + h(0.075)}});
        }
        return pen.StrokeFigure();
    }
    case VSidePost::InstrumentColumn:
        // A foot, a stem and a pennant.
        pen.Polyline({{-0.15, 0}, {0.15, 0}});
        // One line makes both parts: along the stem to 0.6, out to the pennant's corner and back
        // to the stem at 0.3.
        pen.Polyline({{0, 0}, {0, 0.6}, {-0.3, 0.6}, {0, 0.3}});
        return pen.StrokeFigure();
    case VSidePost::Guide1:
        // A foot, a stem and a crossed box.
        pen.Polyline({{-0.1, 0}, {0.1, 0}});
        pen.Polyline({{-0.1, 0}, {0.1, 0}});
        pen.Polyline({{0, 0}, {0, 0.2}});
        pen.Rectangle(-0.1, 0.2, 0.2, 0.3);
        pen.Polyline({{-0.1, 0.2}, {0.1, 0.5}});
        pen.Polyline({{0.1, 0.2}, {-0.1, 0.5}});
        return pen.StrokeFigure();
    case VSidePost::Guide2:
    {
        // A head of three filled lights; the result covers the lights only.
        pen.Polyline({{-0.15, 0}, {0.15, 0}});
        pen.Polyline({{0, 0}, {0, -0.15}});
        Capsule(pen, 0.15, -0.6, -0.3);
        // The outline is stroked on its own first, which empties the path, so that the fill below
        // reaches only the lights.
        cairo_stroke(context);
        for (const double y : {-0.6, -0.45, -0.3})
            pen.Circle(0, y, LightRadius);
        // Taken before the fill, because cairo_fill clears the path that is being measured.
        const VGlyphExtents extents = pen.Extents();
        cairo_fill(context);
        return extents;
    }
    }
    return pen.Extents();
}

// Moves and turns the situation figure of a side post: the power line slants, the guide 2 lies along the track,
// the others hang away from the middle line, upside down for the left side.
void TurnSidePost(VGlyphPen& pen, VSidePost kind, int side)
{
    // Changes the transformation without saving it; the caller must save before and restore after.
    // A side other than -1 and 1 leaves the figure on the middle line, unturned.
    cairo_t* context = pen.Context();
    if (kind == VSidePost::PowerLine)
    {
        if (side == -1 || side == 1)
            cairo_rotate(context, side * Pi / 4);
        return;
    }
    if (side == 1)
    {
        // The shift comes before the turn, so it is always made across the track.
        pen.Translate(0, 0.2);
        if (kind == VSidePost::Guide2)
            cairo_rotate(context, Pi / 2);
    }
    else if (side == -1)
    {
        pen.Translate(0, -0.2);
        // A stem drawn to 0.6 ends at -0.2 - 0.6 = -0.8 after the half turn. Guide 2 is drawn
        // pointing up, so a quarter turn is enough to lay it along the track, to the left here and
        // to the right for side 1.
        cairo_rotate(context, kind == VSidePost::Guide2 ? -Pi / 2 : -Pi);
    }
}

VGlyphExtents TrackSideProfile(VGlyphPen& pen, VTrackSideObject kind, const std::shared_ptr<VAxes>& axes)
{
    switch (kind)
    {
    case VTrackSideObject::CommunicationLine:
        return CrossArm(pen, -2.35);
    case VTrackSideObject::Gate:
        // A round-topped post on the mast.
        pen.Polyline({{0, 0}, {0, -2.5}, {-0.1, -2.5}, {-0.1, -3.1}});
        // The arc starts at (-0.1, -3.1), where the line above ended, and passes over the top at
        // -3.2, so the post stays one unbroken outline.
        pen.Arc(0, -3.1, 0.1, Pi, 0);
        pen.LineTo(0.1, -2.5);
        pen.LineTo(0, -2.5);
        return pen.StrokeFigure();
    default:
        return DrawStemUp(pen.Context(), axes);
    }
}

// Takes no account of the side and leaves the transformation alone, so its caller needs no save
// and restore.
VGlyphExtents TrackSideSituation(VGlyphPen& pen, VTrackSideObject kind)
{
    cairo_t* context = pen.Context();
    const auto h = [&](double cm) { return pen.H(cm); };
    switch (kind)
    {
    case VTrackSideObject::CommunicationLine:
    {
        // A line across the track with two insulators and two dots.
        pen.Polyline({{0, -0.75}, {0, 0.75}});
        Ring(pen, -0.375, h(0.15));
        Ring(pen, 0.375, h(0.15));
        const VGlyphExtents extents = pen.StrokeFigure();
        // The dots sit between the rings and the ends of the line. They are filled after the
        // stroke and are not part of the returned extents.
        Ring(pen, -0.5625, h(0.1));
        Ring(pen, 0.5625, h(0.1));
        cairo_fill(context);
        return extents;
    }
    case VTrackSideObject::Gate:
        pen.Polyline({{0.6, h(0.25)}, {0, h(0.25)}, {0, h(-0.25)}, {0.6, h(-0.25)}});
        pen.Polyline({{0.6, h(0.15)}, {0.6, h(0.35)}});
        pen.Polyline({{0.6, h(-0.35)}, {0.6, h(-0.15)}});
        return pen.StrokeFigure();
    case VTrackSideObject::Border1:
        // A box on a short stem above the middle line.
        pen.Polyline({{0, 0}, {0, h(-0.2)}});
        pen.Rectangle(-0.35, h(-0.5), 0.7, h(0.3));
        return pen.StrokeFigure();
    case VTrackSideObject::Border2:
    {
        pen.Polyline({{0, -0.15}, {0, 0.15}});
        // Measured before the caption is written, so the result covers the short bar only.
        const VGlyphExtents extents = pen.StrokeFigure();
        pen.ShowCentredText(L"ГПП", -0.15, -0.5);
        return extents;
    }
    }
    return pen.Extents();
}
} // namespace

// The mast and all heads form one path with one stroke, so the extents span the whole signal.
// Variant 1 has its mast from 0 to -2.7 and its head from there to -3.0.
template <int Variant>
VGlyphExtents VSignGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    pen.Polyline({{0, 0}, {0, MastTop(Variant)}});
    for (const VSignalHead& head : ProfileHeads(Variant))
        Head(pen, head);
    return pen.StrokeFigure();
}

// Builds the signal upright and lets the transformation place it. The shift by side comes before
// the turn, so 0.3 is measured across the track; with any side other than -1 and 1 the signal
// stays upright on the middle line.
template <int Variant>
VGlyphExtents VSignGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    cairo_save(context);
    // Turned by π/2 the head, which points up, lies right of its foot; by -π/2 left of it.
    if (side == -1)
    {
        pen.Translate(0, -0.3);
        cairo_rotate(context, reversed ? Pi / 2 : -Pi / 2);
    }
    else if (side == 1)
    {
        pen.Translate(0, 0.3);
        cairo_rotate(context, reversed ? -Pi / 2 : Pi / 2);
    }
    pen.Polyline({{-0.1, 0}, {0.1, 0}});
    pen.Polyline({{0, 0}, {0, -0.15}});
    for (const VSignalHead& head : SituationHeads(Variant))
        Head(pen, head);
    const VGlyphExtents extents = pen.StrokeFigure();
    cairo_restore(context);
    return extents;
}

template <int Variant>
VGlyphExtents VIzostykGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    IzostykPath(pen);
    // The circle surrounds the crossbar, which reaches only 0.15 from its centre, and raises the
    // figure's top to -2.5.
    if (Variant == 2)
        pen.Circle(0, -2.3, 0.2);
    return pen.StrokeFigure();
}

template <int Variant>
VGlyphExtents VIzostykGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    cairo_save(context);
    // A bar across the track with end bars along it.
    cairo_rotate(context, Pi / 2);
    // Half the length of an end bar. In variant 2 the bar's corner at (0.15, 0.05) is about 0.16
    // from the centre, inside the circle of 0.2.
    const double end = Variant == 1 ? 0.1 : 0.05;
    pen.Polyline({{-0.15, 0}, {0.15, 0}});
    pen.Polyline({{-0.15, end}, {-0.15, -end}});
    pen.Polyline({{0.15, end}, {0.15, -end}});
    if (Variant == 2)
        pen.Circle(0, 0, 0.2);
    const VGlyphExtents extents = pen.StrokeFigure();
    cairo_restore(context);
    return extents;
}

template <int Variant> bool VIzostykGlyph<Variant>::ShowName() const
{
    return OptionIsYes(L"STATION_PROFILE_SHOW_IZOSTYK_NAME");
}

template <int Variant>
VGlyphExtents VStolbikGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    if (Variant == 2)
        return DrawStemDown(context, axes);
    // A mast with a dot at its top.
    VGlyphPen pen(context, *axes);
    pen.Polyline({{0, 0}, {0, -2.3}});
    pen.Circle(0, -2.3, 0.05);
    // The path has to survive the fill, because StrokeFigure still needs it for the mast and for
    // the extents.
    cairo_fill_preserve(context);
    return pen.StrokeFigure();
}

template <int Variant>
VGlyphExtents VStolbikGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    cairo_save(context);
    // Any side but -1 goes to the positive side, zero included, unlike the signals, which stay on
    // the middle line then.
    pen.Translate(0, side == -1 ? -0.3 : 0.3);
    pen.MoveTo(0, 0);
    pen.Circle(0, 0, 0.05);
    VGlyphExtents extents;
    if (Variant == 1)
    {
        // The dot is only filled, so its extents must be read while the path still exists.
        extents = pen.Extents();
        cairo_fill(context);
    }
    else
    {
        // A small circle with a cross.
        pen.Polyline({{-0.1, 0}, {0.1, 0}});
        pen.Polyline({{0, -0.1}, {0, 0.1}});
        extents = pen.StrokeFigure();
    }
    cairo_restore(context);
    return extents;
}

template <int Variant> bool VStolbikGlyph<Variant>::ShowName() const
{
    return OptionIsYes(L"STATION_PROFILE_SHOW_STOLBIK_NAME");
}

// The instrument column and guide 1 have no profile figure of their own and share the plain stem
// drawn downward.
template <VSidePost Kind>
VGlyphExtents VSidePostGlyph<Kind>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    switch (Kind)
    {
    case VSidePost::PowerLine:
        return CrossArm(pen, -2.25);
    case VSidePost::Guide2:
    {
        pen.Polyline({{0, 0}, {0, -2.4}});
        // The outline runs from -3.0 to -2.4 and so meets the top of the mast. It is stroked
        // before the lights are added, which keeps the fill off the capsule.
        Capsule(pen, 0.15, -2.85, -2.55);
        const VGlyphExtents extents = pen.StrokeFigure();
        for (const double y : {-2.85, -2.7, -2.55})
            pen.Circle(0, y, LightRadius);
        cairo_fill(context);
        return extents;
    }
    default:
        return DrawStemDown(context, axes);
    }
}

template <VSidePost Kind>
VGlyphExtents VSidePostGlyph<Kind>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    cairo_save(context);
    // Cairo transforms points as they enter the path, so the turn has to precede the drawing.
    TurnSidePost(pen, Kind, side);
    const VGlyphExtents extents = SidePostSituation(pen, Kind);
    cairo_restore(context);
    return extents;
}

template <VTrackSideObject Kind>
VGlyphExtents VTrackSideGlyph<Kind>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return TrackSideProfile(pen, Kind, axes);
}

template <VTrackSideObject Kind>
VGlyphExtents VTrackSideGlyph<Kind>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return TrackSideSituation(pen, Kind);
}

// The member templates are defined in this source file, so other sources can link only to the
// instantiations listed here. A new variant or kind needs a line here as well as its cases in the
// switches above.
template class VSignGlyph<1>;
template class VSignGlyph<2>;
template class VSignGlyph<3>;
template class VSignGlyph<4>;
template class VSignGlyph<5>;
template class VIzostykGlyph<1>;
template class VIzostykGlyph<2>;
template class VStolbikGlyph<1>;
template class VStolbikGlyph<2>;
template class VSidePostGlyph<VSidePost::PowerLine>;
template class VSidePostGlyph<VSidePost::InstrumentColumn>;
template class VSidePostGlyph<VSidePost::Guide1>;
template class VSidePostGlyph<VSidePost::Guide2>;
template class VTrackSideGlyph<VTrackSideObject::CommunicationLine>;
template class VTrackSideGlyph<VTrackSideObject::Gate>;
template class VTrackSideGlyph<VTrackSideObject::Border1>;
template class VTrackSideGlyph<VTrackSideObject::Border2>;
