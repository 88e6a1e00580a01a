#pragma once

// One text placed next to a device point of an area, in the current colour and font.

#include <cairo.h>
#include <cstdint>
#include <string>

class VAxes;

// Orientation 1 writes the text upright (reading upward); any other value writes it horizontally.
enum : std::int32_t
{
    TEXT_VERTICAL = 1,
};

// Where the text goes, with the offset as the gap (cm):
enum : std::int32_t
{
    PLACE_ABOVE = 0,
    PLACE_BELOW = 1,
    PLACE_LEFT = 2,
    PLACE_RIGHT = 3,
    PLACE_BOTTOM_INSIDE = 4,
    PLACE_BOTTOM_OUTSIDE = 5,
    PLACE_TOP_OUTSIDE = 6,
    PLACE_TOP_INSIDE = 7,
};

// (x, y) in device units of the axes' area. A placement outside 0..7 starts the text at the current point.
void ShowPlacedText(cairo_t* context, const VAxes& axes, double x, double y, const std::wstring& text,
                    std::int32_t orientation, std::int32_t placement, double offsetCm);
