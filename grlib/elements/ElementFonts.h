#pragma once

// The four font faces that every graph element takes its texts from. Each is made on first use and lives until
// the process ends; the faces stay owned here, callers never destroy them.

#include <cairo.h>

// "Arial", normal.
cairo_font_face_t* GetFontArial();
// "Arial", bold.
cairo_font_face_t* GetFontArialBold();
// "Arial Narrow", normal.
cairo_font_face_t* GetFontArialNarrow();
// "Arial Narrow", bold.
cairo_font_face_t* GetFontArialNarrowBold();
