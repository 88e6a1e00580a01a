/*
 * Small elements that paint straight onto the cairo context. The two that belong to an area read
 * its position and size at each Draw, so they follow an area that is moved or resized without
 * being rebuilt.
 */
#include "grlib/elements/VFrameElements.h"

#include "baselib/strlib/VException.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"

namespace
{
constexpr double ACTIVE_FRAME_WIDTH_CM = 0.04;
} // namespace

void VBackgroundElement::Draw(cairo_t* context)
{
    // There is no save and restore here, so the context keeps this source colour afterwards.
    SetSourceColour(context, fillColour);
    cairo_paint(context);
}

VAreaFrameElement::VAreaFrameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                     double widthMm, int sides)
    : area(std::move(area)), device(std::move(device)), widthMm(widthMm), sides(sides)
{
    if (!this->area || !this->device)
        NULL_POINTER_ERROR;
}

void VAreaFrameElement::Draw(cairo_t* context)
{
    cairo_save(context);
    // Millimetres become centimetres: a width of 0.2 mm gives 0.02 cm, which doubles to 0.04 cm
    // while the area is active.
    const double widthCm = area->IsActive() ? ACTIVE_FRAME_WIDTH_CM : widthMm / 10.0;
    SetLineWidthCm(context, *device, widthCm);
    SetSourceColour(context, BLACK_COLOUR);
    // From here coordinates count from the area's corner. The lines are centred on the area's
    // edges, so clipping to the area would cut off their outer halves.
    area->Clip(context, CLIP_NONE);
    const double w = area->GetWidth();
    const double h = area->GetHeight();
    if (sides & FRAME_TOP)
    {
        cairo_move_to(context, 0, 0);
        cairo_line_to(context, w, 0);
    }
    if (sides & FRAME_LEFT)
    {
        cairo_move_to(context, 0, 0);
        cairo_line_to(context, 0, h);
    }
    if (sides & FRAME_BOTTOM)
    {
        cairo_move_to(context, 0, h);
        cairo_line_to(context, w, h);
    }
    if (sides & FRAME_RIGHT)
    {
        cairo_move_to(context, w, 0);
        cairo_line_to(context, w, h);
    }
    cairo_stroke(context);
    cairo_restore(context);
    // Two restores: one for the state saved by Clip, one for the save at the top.
    cairo_restore(context);
}

VAreaNameElement::VAreaNameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                   std::wstring name)
    : area(std::move(area)), device(std::move(device)), name(std::move(name))
{
    // The box and the text are measured through the device, so it is required as the area is.
    if (!this->area || !this->device)
        NULL_POINTER_ERROR;
}

void VAreaNameElement::Draw(cairo_t* context)
{
    cairo_save(context);
    // The font has to be set before measuring, as the extents depend on it.
    SetBaseFont(context, *device, GetFontArial());
    cairo_text_extents_t extents;
    TextExtents(context, name, &extents);
    SetLineWidthCm(context, *device, 0.02);
    // Clip is not called here, so these are drawing coordinates, with x 0 at the drawing's left
    // edge.
    cairo_rectangle(context, 0, area->GetY(), area->GetX(), area->GetHeight());
    cairo_stroke(context);
    // Text is placed by its baseline, so half its height is added to the middle. With the area at
    // y 100, 60 high, and text 10 high, the baseline is 135 and letters without descenders fill
    // 125 to 135.
    cairo_move_to(context, device->CmToDeviceX(0.1), area->GetY() + area->GetHeight() / 2 + extents.height / 2);
    ShowText(context, name);
    cairo_restore(context);
}
