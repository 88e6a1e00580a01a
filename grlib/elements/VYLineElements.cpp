/*
 * Both elements turn provider values into device y through the axes and draw across the whole
 * width of the area, or nothing when the provider is empty. VConstantLineYElement works in two
 * passes, the line and then the label, each with its own clip and restore, because a side label
 * has to be drawn outside the area while the line is clipped.
 */
#include "grlib/elements/VYLineElements.h"

#include <algorithm>
#include <string>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"

VConstantLineYElement::VConstantLineYElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                             double dashOnMm, double dashOffMm, VColour lineColour, VColour fillColour,
                                             double widthMm, int clip, int labelMode)
    : provider(std::move(provider)), axes(std::move(axes)), dashOnMm(dashOnMm), dashOffMm(dashOffMm),
      lineColour(lineColour), fillColour(fillColour), widthMm(widthMm), clip(clip), labelMode(labelMode)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VConstantLineYElement::Draw(cairo_t* context)
{
    if (provider->GetCount() == 0)
        return;
    const VArea& area = *axes->GetArea();
    const double w = area.GetWidth();
    const double value = provider->GetY(0);
    const double y = axes->YToDevice(value);

    area.Clip(context, clip);
    SetLineWidthMm(context, *axes, widthMm);
    // The lengths are in millimetres and the conversion takes centimetres, hence the division by
    // 10.
    SetDash(context, axes->CmToDeviceY(dashOnMm / 10), axes->CmToDeviceY(dashOffMm / 10));
    SetSourceColour(context, lineColour);
    cairo_move_to(context, 0, y);
    cairo_line_to(context, w, y);
    cairo_stroke(context);
    // Also drops the dash pattern, which would otherwise carry over to the outline of the label
    // box.
    cairo_restore(context);

    const std::wstring label = provider->GetLabel(0);
    // min and max let the test work for an axis whose minimum is the larger number; a value on
    // either limit counts as visible.
    const bool visible =
        std::min(axes->GetMinY(), axes->GetMaxY()) <= value && value <= std::max(axes->GetMinY(), axes->GetMaxY());
    // Sets the font as well as measuring, so it must run after the Clip of its branch and before
    // ShowText.
    const auto measure = [&]
    {
        SetBaseFont(context, *axes, GetFontArial());
        cairo_text_extents_t extents;
        TextExtents(context, label, &extents);
        return extents;
    };
    if ((labelMode == LINE_LABEL_LEFT || labelMode == LINE_LABEL_RIGHT) && visible)
    {
        area.Clip(context, CLIP_NONE);
        const cairo_text_extents_t extents = measure();
        const double x =
            labelMode == LINE_LABEL_LEFT ? -(extents.width + axes->CmToDeviceX(0.1)) : w + axes->CmToDeviceX(0.1);
        SetSourceColour(context, BLACK_COLOUR);
        cairo_move_to(context, x, y + extents.height / 2);
        ShowText(context, label);
        cairo_restore(context);
    }
    else if (labelMode == LINE_LABEL_BOXED)
    {
        area.Clip(context, clip);
        const cairo_text_extents_t extents = measure();
        // With w = 200, 0.1 cm = 4 units and a text 30 wide, the box runs from 158 to 196 and the
        // text from 162 to 192, leaving 4 units on both sides.
        const double left = w - axes->CmToDeviceX(0.3) - extents.width;
        const double right = w - axes->CmToDeviceX(0.1);
        const double top = y - axes->CmToDeviceY(0.05) - extents.height / 2;
        const double bottom = y + axes->CmToDeviceY(0.05) + extents.height / 2;
        cairo_rectangle(context, left, top, right - left, bottom - top);
        SetLineWidthMm(context, *axes, widthMm);
        FillAndOutline(context, fillColour, lineColour);
        cairo_move_to(context, w - axes->CmToDeviceX(0.2) - extents.width, y + extents.height / 2);
        ShowText(context, label);
        cairo_restore(context);
    }
}

VRangeYElement::VRangeYElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour lineColour,
                               VColour fillColour)
    : provider(std::move(provider)), axes(std::move(axes)), lineColour(lineColour), fillColour(fillColour)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VRangeYElement::Draw(cairo_t* context)
{
    if (provider->GetCount() == 0)
        return;
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    const double a = axes->YToDevice(provider->GetMinY());
    const double b = axes->YToDevice(provider->GetMaxY());
    // Starting one unit left of the area and ending one unit right of it puts the side outlines
    // outside the clip, so that just the top and bottom lines show. The height is negative when
    // the larger y lies higher on the page; cairo accepts that and draws the same rectangle.
    cairo_rectangle(context, -1, a, area.GetWidth() + 2, b - a);
    SetLineWidthCm(context, *axes, 0.02);
    FillAndOutline(context, fillColour, lineColour);
    cairo_restore(context);
}
