/*
 * Builds glyph figures on a cairo context, converting the given coordinates before they reach
 * cairo. The drawing methods mostly just add to the current path, and nothing is painted until
 * StrokeFigure or the caller strokes or fills it. Translate, SetDash and the font of
 * ShowCentredText change the context and last until it is restored or set anew.
 */
#include "grlib/elements/VGlyphPen.h"

#include <numbers>

#include "baselib/settings/DeveloperSettings.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VAxes.h"

// The vertical scale is the unit, and horizontalShare relates the horizontal one to it: 40 against
// 50 units per cm gives 0.8. The context is not referenced here, so the caller must keep it alive.
VGlyphPen::VGlyphPen(cairo_t* context, const VAxes& axes)
    : context(context), axes(axes), unitsPerCm(axes.CmToDeviceY(1)),
      horizontalShare(axes.CmToDeviceX(1) / axes.CmToDeviceY(1))
{
}

double VGlyphPen::LengthCm(double metres) const
{
    return H(axes.DataDistanceToCmX(metres));
}

void VGlyphPen::MoveTo(double x, double y)
{
    cairo_move_to(context, D(x), D(y));
}

void VGlyphPen::LineTo(double x, double y)
{
    cairo_line_to(context, D(x), D(y));
}

void VGlyphPen::Polyline(std::initializer_list<VCmPoint> points)
{
    // The first point moves without drawing, so the line is not joined to an earlier figure; an
    // empty list adds nothing.
    bool first = true;
    for (const VCmPoint& point : points)
    {
        if (first)
            MoveTo(point.x, point.y);
        else
            LineTo(point.x, point.y);
        first = false;
    }
}

void VGlyphPen::Circle(double x, double y, double radius)
{
    cairo_new_sub_path(context);
    Arc(x, y, radius, 0, 2 * std::numbers::pi);
}

void VGlyphPen::Arc(double x, double y, double radius, double from, double to)
{
    // Without a new sub-path, cairo first draws a line from the current point to the arc's start.
    cairo_arc(context, D(x), D(y), D(radius), from, to);
}

void VGlyphPen::ArcNegative(double x, double y, double radius, double from, double to)
{
    cairo_arc_negative(context, D(x), D(y), D(radius), from, to);
}

void VGlyphPen::HalfDisc(double x, double y, double radius, int side)
{
    // Side 1 sweeps from -90 to 90 degrees, the right half. Side -1 sweeps from 90 on to 270, the
    // left half, because cairo_arc raises an end angle that is below the start.
    const double quarter = side * std::numbers::pi / 2;
    cairo_new_sub_path(context);
    Arc(x, y, radius, -quarter, quarter);
}

void VGlyphPen::Rectangle(double x, double y, double width, double height)
{
    cairo_rectangle(context, D(x), D(y), D(width), D(height));
}

void VGlyphPen::Wings(double a, double b, double reach)
{
    // Four diagonals leave the corners outward: a = 0.2, b = 0.1 and reach = 0.05 take the corner
    // (0.2, -0.1) to (0.25, -0.15).
    Polyline({{-a - reach, -b - reach}, {-a, -b}});
    Polyline({{a, -b}, {a + reach, -b - reach}});
    Polyline({{-a - reach, b + reach}, {-a, b}});
    Polyline({{a, b}, {a + reach, b + reach}});
}

void VGlyphPen::Translate(double x, double y)
{
    cairo_translate(context, D(x), D(y));
}

void VGlyphPen::SetDash(double on, double off)
{
    const double dashes[] = {D(on), D(off)};
    cairo_set_dash(context, dashes, 2, 0);
}

VGlyphExtents VGlyphPen::Extents() const
{
    VGlyphExtents extents;
    // Measures the bare path without the line width and leaves it in place; an empty path gives
    // zeros.
    cairo_path_extents(context, &extents.x1, &extents.y1, &extents.x2, &extents.y2);
    return extents;
}

VGlyphExtents VGlyphPen::StrokeFigure() const
{
    // Taken before the stroke, which empties the path.
    const VGlyphExtents extents = Extents();
    cairo_stroke(context);
    return extents;
}

void VGlyphPen::ShowCentredText(const std::wstring& text, double y, double heightShare)
{
    SetFont(context, GetGlyphFontArialBold(), axes.CmToDeviceX(BASE_FONT_SIZE::Instance().GetValue()));
    cairo_text_extents_t extents;
    TextExtents(context, text, &extents);
    // Centred on x = 0, so the origin must already be moved to the glyph. A heightShare of 0 puts
    // the baseline on y, 0.5 lowers it by half the text's height.
    cairo_move_to(context, -extents.width / 2, D(y) + heightShare * extents.height);
    ShowText(context, text);
}
