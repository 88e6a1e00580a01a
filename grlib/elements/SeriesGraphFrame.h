#pragma once

// What every series graph does around its drawing besides what all elements do (ElementFrame.h): a point's
// label.

#include <cairo.h>
#include <string>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/elements/ElementFrame.h"

class VAxes;

// A point's label in black and the label font; answers its extents.
cairo_text_extents_t PrepareLabel(cairo_t* context, const VAxes& axes, const std::wstring& label);
