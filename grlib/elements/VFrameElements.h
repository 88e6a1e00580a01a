#pragma once

// The plain furniture of a graph sheet: the background, the frame around an area and the name box beside it.

#include <memory>
#include <string>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/drawing/VElement.h"

// Sides of VAreaFrameElement.
enum : int
{
    FRAME_TOP = 1,
    FRAME_LEFT = 2,
    FRAME_BOTTOM = 4,
    FRAME_RIGHT = 8,
    FRAME_ALL = 15,
};

// Paints the whole clip in one colour (the parameter drawing gives opaque white).
class VBackgroundElement : public VElement
{
public:
    explicit VBackgroundElement(VColour fillColour) : fillColour(fillColour) {}
    void Draw(cairo_t* context) override;

private:
    VColour fillColour;
};

// Black lines on the chosen sides of an area; 0.4 mm wide while the mouse is inside the area.
class VAreaFrameElement : public VElement
{
public:
    // widthMm in millimetres; sides a set of FRAME_* bits.
    VAreaFrameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device, double widthMm, int sides);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    double widthMm;
    int sides;
};

// A box in the left margin beside the area, from the drawing's left edge to the area, with the name in it.
class VAreaNameElement : public VElement
{
public:
    VAreaNameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device, std::wstring name);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::wstring name;
};
