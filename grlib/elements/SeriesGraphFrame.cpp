/*
 * Readies the context for a label and measures it, so that callers can place the text before
 * showing it.
 */
#include "grlib/elements/SeriesGraphFrame.h"

#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"

cairo_text_extents_t PrepareLabel(cairo_t* context, const VAxes& axes, const std::wstring& label)
{
    SetSourceColour(context, BLACK_COLOUR);
    SetBaseFont(context, axes, GetFontArial());
    cairo_text_extents_t extents;
    TextExtents(context, label, &extents);
    return extents;
}
