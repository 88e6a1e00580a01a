#pragma once

// A rectangle of a drawing in device units, and the sizer that places it by per cent of the working field.

#include <cairo.h>
#include <memory>

#include "grlib/drawing/VEventHandler.h"

class VDrawingDevice;

// Sides of VArea::Clip.
enum : int
{
    CLIP_TOP = 1,
    CLIP_HEIGHT = 2,
    CLIP_LEFT = 4,
    CLIP_WIDTH = 8,
    CLIP_AREA = 15,
    CLIP_HORIZONTAL = 12,
    CLIP_NONE = 0,
};

class VArea : public VEventHandler, public VActiveObject
{
public:
    VArea() : VActiveObject(false) {}

    // Mouse motion makes the area active while the pointer is strictly inside; every kind answers true.
    bool ProcessEvent(VEvent& event) override;

    // Both store floor(v + 0.5).
    void SetPosition(double x, double y);
    void SetSize(double width, double height);
    double GetX() const { return x; }
    double GetY() const { return y; }
    double GetWidth() const { return width; }
    double GetHeight() const { return height; }
    double ToAreaX(double value) const { return value - x; }
    double ToAreaY(double value) const { return value - y; }
    double FromAreaX(double value) const { return value + x; }
    // Strict on all four sides.
    bool Contains(double px, double py) const;
    // Saves the cairo state (the caller restores it), narrows the clip by the chosen sides and moves the origin
    // to the area's corner.
    void Clip(cairo_t* context, int sides) const;

private:
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class VAreaSizer
{
public:
    VAreaSizer(std::shared_ptr<VArea> area, double relX, double relY, double relWidth, double relHeight);

    // Margins in cm, the drawing's size in device units. Areas placed side by side share their edges.
    void Place(double top, double left, double bottom, double right, double drawingWidth, double drawingHeight,
               const std::shared_ptr<VDrawingDevice>& device) const;
    const std::shared_ptr<VArea>& GetArea() const { return area; }

private:
    std::shared_ptr<VArea> area;
    double relX;
    double relY;
    double relWidth;
    double relHeight;
};
