#pragma once

// Builds the figures of the object glyphs in centimetres on paper. Coordinates and radii go through the axes'
// vertical conversion, as the glyphs measure most of their figure; a value that a figure measures horizontally is
// passed through H first, and an object's length in metres through LengthCm.

#include <cairo.h>
#include <initializer_list>
#include <string>

#include "grlib/elements/VObjectGlyph.h"

class VAxes;

// The figures test for exactly -1 (left) and 1 (right); every other value is no side.
inline bool GlyphHasSide(int side)
{
    return side == -1 || side == 1;
}

struct VCmPoint
{
    double x;
    double y;
};

class VGlyphPen
{
public:
    VGlyphPen(cairo_t* context, const VAxes& axes);

    cairo_t* Context() const { return context; }

    // A horizontal measure in cm, in the pen's units.
    double H(double cm) const { return cm * horizontalShare; }
    // An object's length along the track on paper at the axes' current x scale, in the pen's units.
    double LengthCm(double metres) const;

    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    // Moves to the first point and draws straight lines through the others.
    void Polyline(std::initializer_list<VCmPoint> points);
    // A new sub-path with the full circle.
    void Circle(double x, double y, double radius);
    // Clockwise on the page; cairo joins the current point to the start.
    void Arc(double x, double y, double radius, double from, double to);
    void ArcNegative(double x, double y, double radius, double from, double to);
    // The half on the side (right for 1, left for -1) of a circle as a new sub-path, to be filled.
    void HalfDisc(double x, double y, double radius, int side);
    void Rectangle(double x, double y, double width, double height);
    // The four strokes leaving the corners of the rectangle (-a, -b) to (a, b) outward by the reach.
    void Wings(double a, double b, double reach);
    void Translate(double x, double y);
    // The dash pattern of on and off lengths, offset 0.
    void SetDash(double on, double off);

    // The extents of the path built so far.
    VGlyphExtents Extents() const;
    // The extents of the path built so far, then strokes it.
    VGlyphExtents StrokeFigure() const;

    // Text in "Arial" bold at the base font size, centred across the origin; its baseline at y plus the share of
    // its height.
    void ShowCentredText(const std::wstring& text, double y, double heightShare);

private:
    double D(double cm) const { return cm * unitsPerCm; }

    cairo_t* context;
    const VAxes& axes;
    // Device units per cm of the vertical conversion.
    double unitsPerCm;
    // A horizontal cm in vertical cm.
    double horizontalShare;
};
