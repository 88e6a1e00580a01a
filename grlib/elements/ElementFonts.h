#pragma once

// The shared font faces of the elements, made once per process on first use.

#include <cairo.h>

// "Arial", normal.
cairo_font_face_t* GetFontArial();
// "Arial", bold.
cairo_font_face_t* GetFontArialBold();
