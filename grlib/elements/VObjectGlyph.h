#pragma once

// The pictogram of one track-side object of the passport (station, switch, signal, bridge, post, ...), drawn in
// the situation and profile bands, and what all pictograms share: the fallback figures, the label writer of the
// profile band, the kilometre post and the glyph font.
//
// A glyph draws into the current cairo user space, whose origin the caller has moved to the object's anchor;
// y grows downward, so negative y lies above the anchor. Figure sizes are centimetres on paper converted by the
// axes (vertically unless a figure says otherwise), so they depend only on the device resolution. A figure
// strokes and fills with the caller's colour and line width; the caller wraps it in cairo save and restore.

#include <cairo.h>
#include <memory>
#include <string>

class VAxes;

// A figure's extents in the glyph's user space: left, top, right, bottom.
struct VGlyphExtents
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// Glyphs are made by the glyph factory for one object and one use and never change afterwards. Their side is
// -1 left, 1 right; every other value means no side.
class VObjectGlyph
{
public:
    virtual ~VObjectGlyph() = default;

    // The figure at the end of the object's leader in the profile band.
    virtual VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const = 0;
    // The plan-view symbol on the situation band's middle line.
    virtual VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const = 0;
    // Whether the leader end takes part in spreading the profile band's figures apart.
    virtual bool CanShift() const { return true; }
    // Whether the profile band writes the name left of the figure.
    virtual bool ShowName() const { return true; }
    // Whether the profile band writes the picket right of the figure.
    virtual bool ShowPicket() const { return true; }
    // Whether the situation band writes the object's label beside the figure.
    virtual bool ShowSituationLabel() const { return false; }
};

// An object whose type has no pictogram: a stem up in the profile band, nothing in the situation band.
class VDefaultGlyph : public VObjectGlyph
{
public:
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
};

// A 2.3 cm stem from the anchor upward, stroked; its stroke extents.
VGlyphExtents DrawStemUp(cairo_t* context, const std::shared_ptr<VAxes>& axes);
// A 2.3 cm stem from the anchor downward, stroked; its stroke extents.
VGlyphExtents DrawStemDown(cairo_t* context, const std::shared_ptr<VAxes>& axes);
// Draws nothing; the path extents of the current path.
VGlyphExtents DrawEmpty(cairo_t* context, const std::shared_ptr<VAxes>& axes);

// The kilometre post of the kilometre band: a 1.5 cm post down from the anchor ending in a circle of 0.25 cm
// radius, its half on the side filled (the right half for side 0). The extents of the post and the circle.
VGlyphExtents DrawKmPostGlyph(cairo_t* context, const std::shared_ptr<VAxes>& axes, int side);

// Writes an object's label in the profile band, reading upward from 0.1 cm above the origin: the name (the text
// before the first ";") left of the vertical through the origin, the picket (the text after the last ";") right
// of it. A label without ";" is both. Black, "Arial" at the base font size.
void DrawProfileLabels(cairo_t* context, const std::shared_ptr<VAxes>& axes, const std::wstring& label, bool showName,
                       bool showPicket);

// The face of the text inside figures, "Arial" bold, made once per process.
cairo_font_face_t* GetGlyphFontArialBold();
