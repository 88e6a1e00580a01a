/*
 * Small helpers between the elements and cairo: they turn paper lengths into device units, narrow
 * a provider to its visible points and draw turned texts and filled shapes. The width, dash and
 * font setters leave their setting on the context for the drawing that follows, while the turned
 * texts save and restore the context around their work.
 */
#include "grlib/elements/ElementFrame.h"

#include <numbers>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/providers/VDataProvider.h"

std::optional<VIndexSpan> GetVisibleSpan(const VDataProvider& provider, const VAxes& axes)
{
    if (provider.GetCount() == 0)
        return std::nullopt;
    const auto range = provider.GetVisibleRange(axes.GetMinX(), axes.GetMaxY(), axes.GetMaxX(), axes.GetMinY());
    if (range.empty())
        return std::nullopt;
    // Just the two ends are kept, and callers walk the indices between them: a range of 4, 5, 6
    // becomes 4..6.
    return VIndexSpan{range.front(), range.back()};
}

void SetLineWidthCm(cairo_t* context, const VDrawingDevice& device, double widthCm)
{
    SetLineWidth(context, device.CmToDeviceX(widthCm));
}

void SetLineWidthCm(cairo_t* context, const VAxes& axes, double widthCm)
{
    SetLineWidth(context, axes.CmToDeviceX(widthCm));
}

void SetLineWidthMm(cairo_t* context, const VAxes& axes, double widthMm)
{
    SetLineWidth(context, axes.CmToDeviceX(widthMm / 10));
}

void SetDashMm(cairo_t* context, const VAxes& axes, const VDash& dash)
{
    SetDash(context, axes.CmToDeviceX(dash.on / 10), axes.CmToDeviceX(dash.off / 10));
}

void SetBaseFont(cairo_t* context, const VDrawingDevice& device, cairo_font_face_t* face)
{
    SetFont(context, face, device.GetBaseFontSize());
}

void SetBaseFont(cairo_t* context, const VAxes& axes, cairo_font_face_t* face)
{
    SetFont(context, face, axes.GetBaseFontSize());
}

bool PictureReachesDownTo(cairo_t* context, double y)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(context, &left, &top, &right, &bottom);
    return bottom >= y;
}

void ShowTextTurnedUp(cairo_t* context, double x, double y, const std::wstring& text)
{
    cairo_save(context);
    cairo_move_to(context, x, y);
    // Cairo keeps the current point in place when the matrix changes, so the text turns about (x,
    // y).
    cairo_rotate(context, -std::numbers::pi / 2);
    ShowText(context, text);
    cairo_restore(context);
}

void ShowTextTurnedDown(cairo_t* context, double x, double y, const std::wstring& text)
{
    cairo_save(context);
    cairo_translate(context, x, y);
    cairo_rotate(context, std::numbers::pi / 2);
    cairo_move_to(context, 0, 0);
    ShowText(context, text);
    cairo_restore(context);
}

void FillAndOutline(cairo_t* context, VColour fillColour, VColour lineColour)
{
    SetSourceColour(context, fillColour);
    // The preserving fill keeps the path for the stroke; a plain cairo_fill would clear it and
    // leave no outline.
    cairo_fill_preserve(context);
    SetSourceColour(context, lineColour);
    cairo_stroke(context);
}
