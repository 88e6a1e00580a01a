#pragma once

// What every series graph does around its drawing over the visible span of its provider: the label font and
// the line styles given in millimetres on paper.

#include <cairo.h>
#include <string>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFrame.h"

class VAxes;
class VDataProvider;

// The colour of labels.
inline constexpr VColour BLACK_COLOUR = 0x000000ff;

// A dash of "on" and "off" lengths in millimetres on paper; both 0 is a solid line.
struct VDash
{
    double on = 0;
    double off = 0;
};

// Width in mm, at least one device unit.
void SetLineWidthMm(cairo_t* context, const VAxes& axes, double widthMm);
void SetDashMm(cairo_t* context, const VAxes& axes, const VDash& dash);
// Regular Arial at the axes' base font size.
void SetLabelFont(cairo_t* context, const VAxes& axes);
// A point's label in black and the label font; answers its extents.
cairo_text_extents_t PrepareLabel(cairo_t* context, const VAxes& axes, const std::wstring& label);
