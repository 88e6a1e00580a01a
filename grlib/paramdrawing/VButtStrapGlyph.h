#pragma once

// The butt-strap (rail joint bar) mark: a long bar with a half-length bar above and below it, the bars a sixth of
// the glyph size (BASE_GLYPH_SIZE, cm) apart; with the default 0.25 cm the middle bar is 0.25 cm long.

#include <cairo.h>

class VAxes;

// The stroke extents of a drawn glyph, device units around its point.
struct VGlyphExtents
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

class VButtStrapGlyph
{
public:
    // Strokes the glyph centred on the context's origin in its current colour and line width.
    static VGlyphExtents Draw(cairo_t* context, const VAxes& axes);
};
