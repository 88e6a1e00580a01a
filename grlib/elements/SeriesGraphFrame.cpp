#include "grlib/elements/SeriesGraphFrame.h"

#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"

void SetLineWidthMm(cairo_t* context, const VAxes& axes, double widthMm)
{
    SetLineWidth(context, axes.CmToDeviceX(widthMm / 10));
}

void SetDashMm(cairo_t* context, const VAxes& axes, const VDash& dash)
{
    SetDash(context, axes.CmToDeviceX(dash.on / 10), axes.CmToDeviceX(dash.off / 10));
}

void SetLabelFont(cairo_t* context, const VAxes& axes)
{
    SetFont(context, GetFontArial(), axes.GetBaseFontSize());
}

cairo_text_extents_t PrepareLabel(cairo_t* context, const VAxes& axes, const std::wstring& label)
{
    SetSourceColour(context, BLACK_COLOUR);
    SetLabelFont(context, axes);
    cairo_text_extents_t extents;
    TextExtents(context, label, &extents);
    return extents;
}
