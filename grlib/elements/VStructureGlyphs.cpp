/*
 * Builds the profile and situation figures of structures from lines, arcs and filled shapes, and
 * returns extents with each. The template methods at the end that draw a figure of their own make
 * a VGlyphPen and hand their template argument on as a plain value to the functions in the unnamed
 * namespace, where a switch or a condition picks the shape. The others fall back to a shared stem
 * or an empty glyph. Coordinates are relative to the anchor, and y grows downward. Changes of clip
 * or origin are wrapped in cairo_save and cairo_restore, which do not save the current path.
 */
#include "grlib/elements/VStructureGlyphs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/VGlyphPen.h"

namespace
{
constexpr double Pi = std::numbers::pi;
constexpr VColour Grey = 0xC0C0C0FF;
constexpr VColour White = 0xFFFFFFFF;

// The number of cells of a bridge deck: its length on paper in whole steps, at least one.
int BridgeCells(const VGlyphPen& pen, double length, double step)
{
    // Adding 0.5 before floor rounds to the nearest whole cell: a bridge of 1 cm on paper with a
    // step of 0.3 cm gives 3.33, so 3 cells.
    const double cells = std::floor(pen.LengthCm(length) / pen.H(step) + 0.5);
    // A bridge that is very short on paper, or of zero length, still gets one cell, so the deck
    // keeps a visible width.
    return static_cast<int>(std::max(cells, 1.0));
}

// The deck is centred on the anchor and w wide, which is the rounded width and not the exact
// length; a mast runs from it down to 2.3. Variants 3 and 4 also fill the deck with a pattern that
// is cut by a clip.
VGlyphExtents BridgeProfile(VGlyphPen& pen, int variant, double length)
{
    cairo_t* context = pen.Context();
    const double cell = pen.H(variant == 4 ? 1.2 : 0.3);
    // The step must be the one used for cell above, or cells times cell would no longer come near
    // the bridge's length.
    const int cells = BridgeCells(pen, length, variant == 4 ? 1.2 : 0.3);
    const double w = cells * cell;
    switch (variant)
    {
    case 1:
        pen.Rectangle(-w / 2, 0, w, 0.2);
        pen.Polyline({{-w / 2, 0.2}, {-w / 2, 0.6}});
        pen.Polyline({{w / 2, 0.2}, {w / 2, 0.6}});
        pen.Polyline({{0, 0.2}, {0, 2.3}});
        return pen.StrokeFigure();
    case 2:
    {
        const double foot = pen.H(0.05);
        pen.Rectangle(-w / 2, 0, w, 0.2);
        // Filling with preserve keeps the path, so the stroke at the end still outlines the deck
        // and both feet. The mast is added after the last fill.
        cairo_fill_preserve(context);
        pen.Polyline({{-w / 2, 0.2}, {-w / 2, 0.6}});
        pen.Rectangle(-w / 2 - foot, 0.4, foot, 0.2);
        cairo_fill_preserve(context);
        pen.Rectangle(w / 2, 0.4, foot, 0.2);
        cairo_fill_preserve(context);
        pen.Polyline({{w / 2, 0.2}, {w / 2, 0.6}});
        pen.Polyline({{0, 0.2}, {0, 2.3}});
        return pen.StrokeFigure();
    }
    case 3:
    {
        pen.Rectangle(-w / 2, 0, w, 0.4);
        pen.Polyline({{0, 0.4}, {0, 2.3}});
        // Taken before the pattern is added, because the pattern runs past the deck's end and must
        // not widen the figure.
        const VGlyphExtents extents = pen.Extents();
        cairo_save(context);
        // The outline is stroked before the clip is set, since the clip would cut off the outer
        // half of the line. The path is preserved for cairo_clip, which then consumes it. The mast
        // has no area and adds nothing to the clip.
        cairo_stroke_preserve(context);
        cairo_clip(context);
        // One crossed cell more than fits; the clip to the deck cuts it.
        for (int k = 0; k <= cells; ++k)
        {
            const double x = -w / 2 + k * cell;
            pen.Polyline({{x, 0}, {x + cell, 0.4}});
            pen.Polyline({{x + cell, 0}, {x, 0.4}});
        }
        cairo_stroke(context);
        cairo_restore(context);
        return extents;
    }
    default:
    {
        const double half = cell / 4; // 0.3 cm of the 1.2 cm cell
        // A trapezium, narrower at the top by half on each side. With a single 1.2 cm cell the
        // bottom is 1.2 cm wide and the top 0.6 cm.
        pen.Polyline({{-w / 2, 0}, {half - w / 2, -0.6}, {w / 2 - half, -0.6}, {w / 2, 0}, {-w / 2, 0}});
        pen.Polyline({{0, 0}, {0, 2.3}});
        const VGlyphExtents extents = pen.Extents();
        cairo_save(context);
        cairo_stroke_preserve(context);
        cairo_clip(context);
        // The teeth are half a cell wide, so i from 0 to 2 * cells moves l from -w/2 to w/2. The
        // last tooth starts at the right end and falls outside the clip.
        for (int i = 0; i <= 2 * cells; ++i)
        {
            const double l = i * 2 * half - w / 2;
            pen.Polyline({{l, 0}, {l + half, -0.6}, {l + 2 * half, 0}});
            pen.Polyline({{l, 0}, {l, -0.6}});
            pen.Polyline({{l + half, 0}, {l + half, -0.6}});
        }
        cairo_stroke(context);
        cairo_restore(context);
        return extents;
    }
    }
}

// A deck with wings and a zigzag truss.
void TrussDeckPath(VGlyphPen& pen)
{
    // Only adds to the path; the caller strokes it, so the underpass can add its road lines to the
    // same figure.
    pen.Rectangle(-0.3, -0.1, 0.6, 0.2);
    pen.Wings(0.3, 0.1, 0.15);
    pen.Polyline({{-0.3, -0.1}, {-0.15, 0.1}, {0, -0.1}, {0.15, 0.1}, {0.3, -0.1}});
}

// These figures have a fixed size, and the bridge's length plays no part here. Variants 3 and 4
// share the truss deck.
VGlyphExtents BridgeSituation(VGlyphPen& pen, int variant)
{
    switch (variant)
    {
    case 1:
        pen.Rectangle(-0.1, -0.3, 0.2, 0.6);
        return pen.StrokeFigure();
    case 2:
        pen.Polyline({{-0.45, -0.35}, {-0.3, -0.2}, {0.3, -0.2}, {0.45, -0.35}});
        pen.Polyline({{-0.45, 0.35}, {-0.3, 0.2}, {0.3, 0.2}, {0.45, 0.35}});
        return pen.StrokeFigure();
    default:
        TrussDeckPath(pen);
        return pen.StrokeFigure();
    }
}

// The swallow-tailed pennant at the mast top: the upper half outlined, the lower half filled.
VGlyphExtents Pennant(VGlyphPen& pen)
{
    pen.Polyline({{0, 0}, {0, -2.7}, {1, -2.7}, {0.9, -2.6}, {0, -2.6}});
    const VGlyphExtents extents = pen.StrokeFigure();
    // The outline has to be stroked before this, as cairo_fill paints the whole current path. The
    // filled half lies inside the outline's height, between mast foot and top, so the extents
    // taken above still hold.
    pen.Polyline({{0, -2.5}, {1, -2.5}, {0.9, -2.6}, {0, -2.6}});
    cairo_fill(pen.Context());
    return extents;
}

// The side matters only to the half disc of variants 2 and 4, and the caller has checked it for
// them. The circle hangs 0.2 below the lowest pennant edge in both: centre -2.05 below an edge at
// -2.5, and centre -1.85 below an edge at -2.3.
VGlyphExtents CrossingProfile(VGlyphPen& pen, int variant, int side)
{
    cairo_t* context = pen.Context();
    switch (variant)
    {
    case 1:
        return Pennant(pen);
    case 2:
    {
        pen.Polyline({{0, 0}, {0, -2.7}, {1, -2.7}, {0.9, -2.6}, {0, -2.6}});
        pen.Circle(0, -2.05, 0.25);
        const VGlyphExtents extents = pen.StrokeFigure();
        pen.Polyline({{0, -2.5}, {1, -2.5}, {0.9, -2.6}, {0, -2.6}});
        // The half disc joins the pennant's lower half in one path, so a single fill paints both.
        pen.HalfDisc(0, -2.05, 0.25, side);
        cairo_fill(context);
        return extents;
    }
    default:
    {
        // A second pennant below the first; variant 4 adds the circle with its side half filled.
        const VGlyphExtents extents = Pennant(pen);
        // The second pennant starts at -2.5, where the first one ends, and has the same width. It
        // therefore stays within the extents of the first, which include the mast from 0 to -2.7.
        pen.Polyline({{0, -2.5}, {1, -2.5}, {0.9, -2.4}, {0, -2.4}});
        if (variant == 4)
            pen.Circle(0, -1.85, 0.25);
        cairo_stroke(context);
        pen.Polyline({{0, -2.3}, {1, -2.3}, {0.9, -2.4}, {0, -2.4}});
        if (variant == 4)
            pen.HalfDisc(0, -1.85, 0.25, side);
        cairo_fill(context);
        return extents;
    }
    }
}

// Variants 1 and 3 get the deck with its wings alone; 2 and 4 add a bar on each side, 0.05 outside
// the deck's edge.
VGlyphExtents CrossingSituation(VGlyphPen& pen, int variant)
{
    pen.Rectangle(-0.25, -0.15, 0.5, 0.3);
    pen.Wings(0.25, 0.15, 0.1);
    if (variant == 1 || variant == 3)
        return pen.StrokeFigure();
    // Barrier bars with their ends marked.
    pen.Polyline({{-0.25, -0.2}, {0.25, -0.2}});
    pen.Polyline({{-0.25, 0.2}, {0.25, 0.2}});
    const VGlyphExtents extents = pen.StrokeFigure();
    // The discs' centres are set in by one radius, so that they end flush with the bars: 0.25 -
    // 0.033 puts them at 0.217.
    const double radius = 0.1 / 3;
    for (const double x : {-(0.25 - radius), 0.25 - radius})
        for (const double y : {-0.2, 0.2})
            pen.Circle(x, y, radius);
    cairo_fill(pen.Context());
    return extents;
}

// Two brackets across the track, open outward.
void PipeBrackets(VGlyphPen& pen)
{
    // Adds to the path without stroking, so the caller decides what is drawn beneath the brackets
    // and when they are stroked.
    pen.Polyline({{pen.H(-0.2), -0.5}, {pen.H(-0.1), -0.5}, {pen.H(-0.1), 0.5}, {pen.H(-0.2), 0.5}});
    pen.Polyline({{pen.H(0.2), -0.5}, {pen.H(0.1), -0.5}, {pen.H(0.1), 0.5}, {pen.H(0.2), 0.5}});
}

// Kinds without a case here get the shared downward stem, which is why the axes are passed along
// with the pen.
VGlyphExtents StructureProfile(VGlyphPen& pen, VStructure kind, const std::shared_ptr<VAxes>& axes)
{
    cairo_t* context = pen.Context();
    switch (kind)
    {
    case VStructure::Tubing:
    case VStructure::Tube1:
    case VStructure::Tube2:
        pen.Polyline({{0, 0}, {0, -2.5}});
        pen.Circle(0, -2.5, 0.1);
        return pen.StrokeFigure();
    case VStructure::Tube3:
        pen.Polyline({{0, 0}, {0, -2.5}});
        // Angles grow clockwise in cairo with y downward, so -Pi to 0 runs over the top and leaves
        // a half circle. The stem ended at the centre, and the line after the arc goes back there,
        // which closes the flat side.
        pen.Arc(0, -2.5, 0.1, -Pi, 0);
        pen.LineTo(0, -2.5);
        return pen.StrokeFigure();
    case VStructure::Tube4:
    {
        pen.Polyline({{0, 0}, {0, -2}});
        const VGlyphExtents extents = pen.Extents();
        // The stem is still in the path, so the stroke below draws it together with this upper
        // box. The lower box, from -2.4 to -2, is then filled on top of the stem.
        pen.Rectangle(-0.2, -2.8, 0.4, 0.4);
        cairo_stroke(context);
        pen.Rectangle(-0.2, -2.4, 0.4, 0.4);
        cairo_fill(context);
        return extents;
    }
    case VStructure::FootBridge:
        pen.Polyline({{0, 0}, {0, -3.2}});
        pen.Polyline({{-0.5, -3.4}, {-0.5, -3.2}, {0.5, -3.2}, {0.5, -3.4}});
        return pen.StrokeFigure();
    case VStructure::Overpass:
        pen.Polyline({{0, 0}, {0, -3.2}});
        pen.Polyline({{-0.5, -2.8}, {-0.5, -3}, {0.5, -3.4}, {0.5, -3.6}});
        return pen.StrokeFigure();
    default:
        return DrawStemDown(context, axes);
    }
}

// Hatches the box under a clip first and draws the border after the restore, so that the clip does
// not thin the border line.
VGlyphExtents GallerySituation(VGlyphPen& pen)
{
    cairo_t* context = pen.Context();
    const double half = pen.H(0.75);
    cairo_save(context);
    pen.Rectangle(-half, -0.35, 2 * half, 0.7);
    cairo_clip(context);
    for (int i = 0;; ++i)
    {
        const double x = -half + i * pen.H(0.1);
        // Each line leans 0.7 to the left over the box's height of 0.7, so one that starts at half
        // + 0.7 just reaches the lower right corner and later ones miss the box. The loop has no
        // other end and needs a positive step from H.
        if (x > half + 0.7)
            break;
        pen.Polyline({{x, -0.35}, {x - 0.7, 0.35}});
    }
    cairo_stroke(context);
    cairo_restore(context);
    pen.Rectangle(-half, -0.35, 2 * half, 0.7);
    pen.Wings(half, 0.35, 0.2);
    return pen.StrokeFigure();
}

// Each kind adds its shapes to the path and strokes them at the end. Sizes passed through h and
// plain ones are mixed within a figure, so keep the kind of a coordinate when changing a shape.
VGlyphExtents StructureSituation(VGlyphPen& pen, VStructure kind)
{
    cairo_t* context = pen.Context();
    const auto h = [&](double cm) { return pen.H(cm); };
    switch (kind)
    {
    case VStructure::Underpass:
        // A road passing under the deck.
        TrussDeckPath(pen);
        // The four road lines start at the deck's edges, so nothing of the road shows inside the
        // deck.
        pen.Polyline({{-0.1, -0.1}, {-0.1, -0.5}});
        pen.Polyline({{-0.1, 0.1}, {-0.1, 0.5}});
        pen.Polyline({{0.1, -0.1}, {0.1, -0.5}});
        pen.Polyline({{0.1, 0.1}, {0.1, 0.5}});
        return pen.StrokeFigure();
    case VStructure::Tube1:
    case VStructure::Tube2:
    case VStructure::Tube3:
    case VStructure::Tube4:
        PipeBrackets(pen);
        return pen.StrokeFigure();
    case VStructure::Overpass:
        // A white band across the track between the brackets.
        pen.Rectangle(h(-0.1), -0.5, h(0.2), 1);
        cairo_save(context);
        // White is set inside the save and restore, so the brackets are stroked in the caller's
        // colour. The band must be filled first, or it would cover the inner half of their lines.
        cairo_set_source_rgba(context, 1, 1, 1, 1);
        cairo_fill(context);
        cairo_restore(context);
        PipeBrackets(pen);
        return pen.StrokeFigure();
    case VStructure::FootBridge:
        pen.Rectangle(h(-0.1), -0.5, h(0.2), 1);
        return pen.StrokeFigure();
    case VStructure::Tubing:
        pen.Polyline({{0, 0.5}, {0, -0.5}});
        // Beyond each end of the solid line there is a gap of h(0.2) followed by a dash of the
        // same length. The short strokes at h(-0.1) sit in the gap, mirrored at the other end.
        pen.Polyline({{0, 0.5 + h(0.2)}, {0, 0.5 + h(0.4)}});
        pen.Polyline({{0, -0.5 - h(0.2)}, {0, -0.5 - h(0.4)}});
        pen.Polyline({{h(-0.1), 0.5 + h(0.1)}, {h(0.1), 0.5 + h(0.1)}});
        pen.Polyline({{h(-0.1), 0.5}, {h(-0.1), 0.5 + h(0.2)}});
        pen.Polyline({{h(-0.1), -0.5 - h(0.1)}, {h(0.1), -0.5 - h(0.1)}});
        pen.Polyline({{h(-0.1), -0.5}, {h(-0.1), -0.5 - h(0.2)}});
        return pen.StrokeFigure();
    case VStructure::Concourse:
    {
        // A post across the track with two cross bars; black stays until the element restores its state.
        const auto bars = [&](bool fill)
        {
            // With fill set, each piece is painted on its own. The second bar has a negative
            // height and so runs the other way round; in one common fill under cairo's winding
            // rule it could cancel out where it crosses the post. Without fill, the three pieces
            // stay in the path for one stroke.
            pen.Rectangle(h(-0.35), -0.375, h(0.7), h(0.1));
            if (fill)
                cairo_fill(context);
            pen.Rectangle(h(-0.35), 0.375, h(0.7), -h(0.1));
            if (fill)
                cairo_fill(context);
            pen.Rectangle(h(-0.05), -0.75, h(0.1), 1.5);
            if (fill)
                cairo_fill(context);
        };
        SetSourceColour(context, Grey);
        bars(true);
        SetSourceColour(context, BLACK_COLOUR);
        bars(false);
        return pen.StrokeFigure();
    }
    case VStructure::Gallery:
        return GallerySituation(pen);
    case VStructure::WeightBridge1:
    case VStructure::WeightBridge2:
    {
        cairo_save(context);
        // Moves the whole figure 0.2 upward; the restore below brings the origin back for whatever
        // is drawn next.
        pen.Translate(0, -0.2);
        if (kind == VStructure::WeightBridge1)
            pen.Polyline({{-0.5, 0},
                          {-0.5, h(-0.3)},
                          {-0.5 + h(0.2), h(-0.3)},
                          {-0.5 + h(0.2), h(-0.5)},
                          {h(0.3), h(-0.5)},
                          {h(0.3), h(-0.3)},
                          {0.5, h(-0.3)},
                          {0.5, 0},
                          {-0.5, 0}});
        else
            pen.Polyline({{-0.55, 0},
                          {-0.55 + h(0.2), 0},
                          {-0.55 + h(0.4), h(-0.2)},
                          {0.55 - h(0.4), h(-0.2)},
                          {0.55 - h(0.2), 0},
                          {0.55, 0}});
        const VGlyphExtents extents = pen.StrokeFigure();
        cairo_restore(context);
        return extents;
    }
    }
    // Each kind in the enum returns above. A new kind without a case would end here with nothing
    // drawn.
    return pen.Extents();
}

// Two lines at 0.4 above and below the middle, with a tick at both ends, and a crossed box that
// starts halfway along: for l = 4 it covers 2 to 2.2.
VGlyphExtents CraneWaySituation(VGlyphPen& pen, double l)
{
    cairo_t* context = pen.Context();
    cairo_save(context);
    pen.Polyline({{0, 0.4}, {l, 0.4}});
    pen.Polyline({{0, 0.6}, {0, 0.2}});
    pen.Polyline({{l, 0.6}, {l, 0.2}});
    pen.Polyline({{0, -0.4}, {l, -0.4}});
    pen.Polyline({{0, -0.2}, {0, -0.6}});
    pen.Polyline({{l, -0.2}, {l, -0.6}});
    cairo_stroke(context);
    pen.Rectangle(l / 2, -0.3, 0.2, 0.6);
    SetSourceColour(context, White);
    cairo_fill(context);
    SetSourceColour(context, BLACK_COLOUR);
    // The rectangle is built again because the white fill consumed the first one. The fill blanks
    // out what lies beneath before the black lines go on top.
    pen.Rectangle(l / 2, -0.3, 0.2, 0.6);
    pen.Polyline({{l / 2, -0.3}, {l / 2 + 0.2, 0.3}});
    pen.Polyline({{l / 2 + 0.2, -0.3}, {l / 2, 0.3}});
    const VGlyphExtents extents = pen.StrokeFigure();
    cairo_restore(context);
    return extents;
}

VGlyphExtents ViaductSituation(VGlyphPen& pen, double l)
{
    cairo_t* context = pen.Context();
    cairo_save(context);
    pen.Rectangle(0, -0.1, l, 0.2);
    // Ticks stand every 0.2, starting at 0.1: l = 1 gives five, from 0.1 to 0.9. A band shorter
    // than 0.1 gets none. Computing x from i keeps rounding errors from adding up.
    for (int i = 0; 0.1 + i * 0.2 <= l; ++i)
    {
        const double x = 0.1 + i * 0.2;
        pen.Polyline({{x, -0.1}, {x, -0.2}});
        pen.Polyline({{x, 0.1}, {x, 0.2}});
    }
    const VGlyphExtents extents = pen.StrokeFigure();
    cairo_restore(context);
    return extents;
}

VGlyphExtents PierSituation(VGlyphPen& pen, int variant)
{
    switch (variant)
    {
    case 1:
        // Moving to the arc's starting point first keeps cairo from drawing a line to it from an
        // earlier point.
        pen.MoveTo(0.1, 0);
        pen.Arc(0, 0, 0.1, 0, 2 * Pi);
        break;
    case 2:
        pen.MoveTo(0, 0);
        // The two circles of radius 0.1 are centred at -0.1 and 0.1, so they touch at the anchor.
        pen.Arc(-0.1, 0, 0.1, 0, 2 * Pi);
        pen.MoveTo(0.2, 0);
        pen.Arc(0.1, 0, 0.1, 0, 2 * Pi);
        break;
    default:
        pen.Rectangle(-0.1, -0.1, 0.2, 0.2);
        pen.Polyline({{-0.1, -0.1}, {0.1, 0.1}});
        pen.Polyline({{0.1, -0.1}, {-0.1, 0.1}});
        break;
    }
    return pen.StrokeFigure();
}
} // namespace

// The template bodies stand in this source file, so only the instantiations listed at its end can
// be linked.
template <int Variant>
VGlyphExtents VBridgeGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return BridgeProfile(pen, Variant, length);
}

template <int Variant>
VGlyphExtents VBridgeGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return BridgeSituation(pen, Variant);
}

template <int Variant>
VGlyphExtents VCrossingGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    // Variants 2 and 4 cannot fill a half disc without a side, so they draw a plain stem instead.
    // Variants 1 and 3 ignore the side.
    if ((Variant == 2 || Variant == 4) && !GlyphHasSide(side))
        return DrawStemUp(context, axes);
    VGlyphPen pen(context, *axes);
    return CrossingProfile(pen, Variant, side);
}

template <int Variant>
VGlyphExtents VCrossingGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return CrossingSituation(pen, Variant);
}

template <VStructure Kind>
VGlyphExtents VStructureGlyph<Kind>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return StructureProfile(pen, Kind, axes);
}

template <VStructure Kind>
VGlyphExtents VStructureGlyph<Kind>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return StructureSituation(pen, Kind);
}

template <bool Viaduct>
VGlyphExtents VLongStructureGlyph<Viaduct>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    return DrawStemUp(context, axes);
}

template <bool Viaduct>
VGlyphExtents VLongStructureGlyph<Viaduct>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    // A zero length would shrink the band to a point, so it is caught before any drawing.
    if (length == 0)
        return DrawEmpty(context, axes);
    VGlyphPen pen(context, *axes);
    const double l = pen.LengthCm(length);
    return Viaduct ? ViaductSituation(pen, l) : CraneWaySituation(pen, l);
}

template <int Variant>
VGlyphExtents VPierGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    return DrawStemDown(context, axes);
}

template <int Variant>
VGlyphExtents VPierGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    cairo_save(context);
    // The offset is multiplied by the side, so -1 moves the pier 0.2 up and 1 moves it 0.2 down.
    // Without a side it stays on the middle line.
    if (GlyphHasSide(side))
        pen.Translate(0, 0.2 * side);
    const VGlyphExtents extents = PierSituation(pen, Variant);
    cairo_restore(context);
    return extents;
}

// Matches the extern template lines in the header. A new variant or kind needs a line in both
// places, or its users will not link.
template class VBridgeGlyph<1>;
template class VBridgeGlyph<2>;
template class VBridgeGlyph<3>;
template class VBridgeGlyph<4>;
template class VCrossingGlyph<1>;
template class VCrossingGlyph<2>;
template class VCrossingGlyph<3>;
template class VCrossingGlyph<4>;
template class VStructureGlyph<VStructure::Tubing>;
template class VStructureGlyph<VStructure::FootBridge>;
template class VStructureGlyph<VStructure::Overpass>;
template class VStructureGlyph<VStructure::Underpass>;
template class VStructureGlyph<VStructure::Tube1>;
template class VStructureGlyph<VStructure::Tube2>;
template class VStructureGlyph<VStructure::Tube3>;
template class VStructureGlyph<VStructure::Tube4>;
template class VStructureGlyph<VStructure::Concourse>;
template class VStructureGlyph<VStructure::Gallery>;
template class VStructureGlyph<VStructure::WeightBridge1>;
template class VStructureGlyph<VStructure::WeightBridge2>;
template class VLongStructureGlyph<false>;
template class VLongStructureGlyph<true>;
template class VPierGlyph<1>;
template class VPierGlyph<2>;
template class VPierGlyph<3>;
