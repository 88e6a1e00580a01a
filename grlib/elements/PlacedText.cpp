/*
 * Measures the text, works out where its baseline must start for the wanted placement, moves there
 * and shows it. The rotation for upright text is not undone here, so a caller that goes on drawing
 * has to save and restore the context around the call.
 */
#include "grlib/elements/PlacedText.h"

#include <numbers>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"

void ShowPlacedText(cairo_t* context, const VAxes& axes, double x, double y, const std::wstring& text,
                    std::int32_t orientation, std::int32_t placement, double offsetCm)
{
    cairo_text_extents_t extents;
    TextExtents(context, text, &extents);
    const double w = extents.width;
    const double h = extents.height;
    const double dx = axes.CmToDeviceX(offsetCm);
    const double dy = axes.CmToDeviceY(offsetCm);
    const double areaHeight = axes.GetArea()->GetHeight();
    const bool upright = orientation == TEXT_VERTICAL;
    // Rotated upright, a text covers h across and w along the device y axis.
    const double centred = upright ? x + h / 2 : x - w / 2;
    const double tall = upright ? w : h;
    switch (placement)
    {
    case PLACE_ABOVE:
        cairo_move_to(context, centred, y - dy);
        break;
    case PLACE_BELOW:
        // Text rises from its start while y grows downward, so its own height is added: with y
        // 100, a gap of 5 and a height of 12 it starts at 117 and its top lies near 105.
        cairo_move_to(context, centred, y + dy + tall);
        break;
    case PLACE_LEFT:
        cairo_move_to(context, upright ? x - dx : x - w - dx, y + tall / 2);
        break;
    case PLACE_RIGHT:
        cairo_move_to(context, upright ? x + dx + h : x + dx, y + tall / 2);
        break;
    case PLACE_BOTTOM_INSIDE:
        // The four area placements take y from the area's edges and use just x of the given point.
        cairo_move_to(context, centred, areaHeight - dy);
        break;
    case PLACE_BOTTOM_OUTSIDE:
        cairo_move_to(context, centred, areaHeight + dy + tall);
        break;
    case PLACE_TOP_OUTSIDE:
        cairo_move_to(context, centred, -dy);
        break;
    case PLACE_TOP_INSIDE:
        cairo_move_to(context, centred, dy + tall);
        break;
    default:
        break;
    }
    if (upright)
        cairo_rotate(context, -std::numbers::pi / 2);
    ShowText(context, text);
}
