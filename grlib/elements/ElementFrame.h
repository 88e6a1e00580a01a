#pragma once

// What the elements share around their drawing: the visible index span of a provider, the line styles given on
// paper, the base font, the turned texts and the filled and outlined shapes. Internal to the elements.

#include <cairo.h>
#include <cstdint>
#include <optional>
#include <string>

#include "grlib/drawing/CairoHelpers.h"

class VAxes;
class VDataProvider;
class VDrawingDevice;

// The colour of texts, labels and figures drawn in black.
inline constexpr VColour BLACK_COLOUR = 0x000000ff;

// Inclusive first..last of the points that the provider finds in the axes' window.
struct VIndexSpan
{
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// Empty when the provider answers no visible points.
std::optional<VIndexSpan> GetVisibleSpan(const VDataProvider& provider, const VAxes& axes);

// A dash of "on" and "off" lengths in millimetres on paper; both 0 is a solid line.
struct VDash
{
    double on = 0;
    double off = 0;
};

// Line widths and dashes on paper, converted along the device's x; a width is at least one device unit.
void SetLineWidthCm(cairo_t* context, const VDrawingDevice& device, double widthCm);
void SetLineWidthCm(cairo_t* context, const VAxes& axes, double widthCm);
void SetLineWidthMm(cairo_t* context, const VAxes& axes, double widthMm);
void SetDashMm(cairo_t* context, const VAxes& axes, const VDash& dash);

// The face at the device's base font size.
void SetBaseFont(cairo_t* context, const VDrawingDevice& device, cairo_font_face_t* face);
void SetBaseFont(cairo_t* context, const VAxes& axes, cairo_font_face_t* face);

// Whether the picture (its clip) reaches down to y in the current user coordinates: the texts written under an
// area have room there unless the area ends at the picture's bottom edge.
bool PictureReachesDownTo(cairo_t* context, double y);

// A text turned a quarter anticlockwise, reading upward from its start at (x, y).
void ShowTextTurnedUp(cairo_t* context, double x, double y, const std::wstring& text);
// A text turned a quarter clockwise, reading downward from its start at (x, y).
void ShowTextTurnedDown(cairo_t* context, double x, double y, const std::wstring& text);

// Fills the current path in the one colour, then strokes it in the other at the context's line width.
void FillAndOutline(cairo_t* context, VColour fillColour, VColour lineColour);
