#pragma once

// A white image surface with an axes on it for the element and glyph tests: the device has exactly 100 device
// units per centimetre, antialiasing is off, and the tests read back which pixels got ink.

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawingDevice.h"

// Inclusive pixel box; empty while left > right.
struct InkBox
{
    int left = 1;
    int top = 1;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return left > right; }
};

class ElementTestCanvas
{
public:
    // The area sits at (areaX, areaY) on the surface.
    ElementTestCanvas(int width, int height, double areaX, double areaY, double areaWidth, double areaHeight)
        : width(width), height(height), area(std::make_shared<VArea>()), device(std::make_shared<VDrawingDevice>())
    {
        device->unitsPerCmX = device->unitsPerCmY = 100.0;
        area->SetPosition(areaX, areaY);
        area->SetSize(areaWidth, areaHeight);
        axes = std::make_shared<VAxes>(area, device);
        StoreSurface(surface, cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        AttachContext(context, cairo_create(surface.get()));
        Clear();
    }

    void Clear()
    {
        cairo_save(cr());
        cairo_set_source_rgb(cr(), 1, 1, 1);
        cairo_paint(cr());
        cairo_restore(cr());
    }

    cairo_t* cr() const { return context.get(); }

    std::uint32_t Pixel(int x, int y) const
    {
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu;
    }
    // Any pixel that is not white.
    bool Ink(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && Pixel(x, y) != 0xFFFFFFu; }

    // Ink within one pixel of the point.
    bool InkNear(double x, double y) const
    {
        const int cx = static_cast<int>(std::lround(x));
        const int cy = static_cast<int>(std::lround(y));
        return !InkIn(cx - 1, cy - 1, cx + 1, cy + 1).Empty();
    }

    // The pixels with ink inside the given inclusive box of the surface.
    InkBox InkIn(int left, int top, int right, int bottom) const
    {
        InkBox box{width, height, -1, -1};
        for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x)
                if (Ink(x, y))
                {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
        if (box.right < 0)
            return InkBox{};
        return box;
    }
    InkBox AllInk() const { return InkIn(0, 0, width - 1, height - 1); }
    // Whether every pixel with ink has the colour (0xRRGGBB).
    bool InkOnlyIn(std::uint32_t colour) const
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Ink(x, y) && Pixel(x, y) != colour)
                    return false;
        return true;
    }

    int width;
    int height;
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VAxes> axes;
    VCairoSurface surface;
    VCairoContext context;
};
