/*
 * Strokes the mark as three separate segments of one cairo path and returns the extents of that
 * stroke, relative to the current origin.
 */
#include "grlib/paramdrawing/VButtStrapGlyph.h"

#include <cmath>

#include "baselib/settings/DeveloperSettings.h"
#include "grlib/drawing/VAxes.h"

VGlyphExtents VButtStrapGlyph::Draw(cairo_t* context, const VAxes& axes)
{
    // Read at every drawing: a font-size change shows at the next repaint.
    const double size = BASE_GLYPH_SIZE::Instance().GetValue();
    const double b = std::ceil(axes.CmToDeviceX(size / 2));
    const double d = std::ceil(axes.CmToDeviceY(size / 6));
    cairo_move_to(context, -b / 2, -d);
    cairo_line_to(context, b / 2, -d);
    cairo_move_to(context, -b, 0);
    cairo_line_to(context, b, 0);
    cairo_move_to(context, -b / 2, d);
    cairo_line_to(context, b / 2, d);
    VGlyphExtents extents;
    // Must come before cairo_stroke, which clears the path and would leave nothing to measure.
    cairo_stroke_extents(context, &extents.x1, &extents.y1, &extents.x2, &extents.y2);
    cairo_stroke(context);
    return extents;
}
