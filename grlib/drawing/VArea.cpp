/*
 * Keeps a rectangle on whole device units, notes whether the pointer is in it and confines cairo
 * drawing to it. VAreaSizer works that rectangle out from margins and percentages through the
 * device's units per centimetre. The area stores only the result, so Place has to run again when
 * the drawing's size or the device changes.
 */
#include "grlib/drawing/VArea.h"

#include <cmath>

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/drawing/VEvent.h"

bool VArea::ProcessEvent(VEvent& event)
{
    if (event.GetKind() == EVENT_MOUSE_MOTION)
    {
        const auto& mouse = static_cast<const VMouseEvent&>(event);
        SetActive(Contains(mouse.GetX(), mouse.GetY()));
    }
    return true;
}

void VArea::SetPosition(double newX, double newY)
{
    x = RoundHalfUp(newX);
    y = RoundHalfUp(newY);
}

void VArea::SetSize(double newWidth, double newHeight)
{
    width = RoundHalfUp(newWidth);
    height = RoundHalfUp(newHeight);
}

bool VArea::Contains(double px, double py) const
{
    return x < px && px < x + width && y < py && py < y + height;
}

void VArea::Clip(cairo_t* context, int sides) const
{
    cairo_save(context);
    double left = 0, top = 0, right = 0, bottom = 0;
    // A side not chosen keeps the current clip's value; cairo_clip intersects, so the clip can
    // shrink but never grow.
    cairo_clip_extents(context, &left, &top, &right, &bottom);
    const double rx = (sides & CLIP_LEFT) ? x : left;
    const double ry = (sides & CLIP_TOP) ? y : top;
    const double rw = (sides & CLIP_WIDTH) ? width : right - left;
    const double rh = (sides & CLIP_HEIGHT) ? height : bottom - top;
    cairo_rectangle(context, rx, ry, rw, rh);
    cairo_clip(context);
    // After the clip, because x and y of the rectangle count from the origin before the move.
    cairo_translate(context, x, y);
    CheckCairoStatus(cairo_status(context));
}

VAreaSizer::VAreaSizer(std::shared_ptr<VArea> area, double relX, double relY, double relWidth, double relHeight)
    : area(std::move(area)), relX(relX), relY(relY), relWidth(relWidth), relHeight(relHeight)
{
}

void VAreaSizer::Place(double top, double left, double bottom, double right, double drawingWidth,
                       double drawingHeight, const std::shared_ptr<VDrawingDevice>& device) const
{
    if (!device)
        NULL_POINTER_ERROR;
    const double ux = device->unitsPerCmX;
    const double uy = device->unitsPerCmY;
    const double availableWidth = drawingWidth / ux - left - right;
    const double availableHeight = drawingHeight / uy - top - bottom;
    const double px = (availableWidth * relX / 100.0 + left) * ux;
    const double py = (availableHeight * relY / 100.0 + top) * uy;
    // The fraction cut off the corner goes back into the size before the floor, which keeps
    // neighbours touching. With 101 units in two halves the first area is 0 to 50; the second
    // starts at 50.5, cut to 50, and is floor(50.5 + 0.5) = 51 wide, ending at 101.
    const double fx = std::fmod(px, 1.0);
    const double fy = std::fmod(py, 1.0);
    const double w = std::floor(availableWidth * relWidth / 100.0 * ux + fx);
    const double h = std::floor(availableHeight * relHeight / 100.0 * uy + fy);
    area->SetPosition(px - fx, py - fy);
    area->SetSize(w, h);
}
