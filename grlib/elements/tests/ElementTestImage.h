#pragma once

// A white raster without antialiasing that the element tests draw on, and what they read back from it.

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VDrawingDevice.h"

// A device of exactly 100 units per centimetre, so that 0.01 cm is one pixel.
inline std::shared_ptr<VDrawingDevice> MakeTestDevice()
{
    auto device = std::make_shared<VDrawingDevice>();
    device->unitsPerCmX = 100;
    device->unitsPerCmY = 100;
    return device;
}

inline std::shared_ptr<VArea> MakeTestArea(double x, double y, double width, double height)
{
    auto area = std::make_shared<VArea>();
    area->SetPosition(x, y);
    area->SetSize(width, height);
    return area;
}

struct VInkBox
{
    int left = -1;
    int top = -1;
    int right = -1;
    int bottom = -1;
    bool IsEmpty() const { return left < 0; }
};

class VTestImage
{
public:
    VTestImage(int width, int height)
        : width(width), height(height), surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height))
    {
        AttachContext(context, cairo_create(surface.get()));
        cairo_set_source_rgb(context.get(), 1, 1, 1);
        cairo_paint(context.get());
        cairo_set_source_rgb(context.get(), 0, 0, 0);
    }

    cairo_t* Context() const { return context.get(); }

    // 0xRRGGBB of a pixel.
    std::uint32_t Pixel(int x, int y) const
    {
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
    }
    bool IsInk(int x, int y) const { return Pixel(x, y) != 0xFFFFFF; }

    // The box of the pixels that are not white within [x0, x1) x [y0, y1), or of the whole image.
    VInkBox Ink(int x0, int y0, int x1, int y1) const
    {
        VInkBox box;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (IsInk(x, y))
                {
                    if (box.IsEmpty())
                        box = {x, y, x, y};
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }
    VInkBox Ink() const { return Ink(0, 0, width, height); }
    int CountInk(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += IsInk(x, y);
        return count;
    }
    // Number of pixels that differ from the other image's.
    int CountDifferences(const VTestImage& other) const
    {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                count += Pixel(x, y) != other.Pixel(x, y);
        return count;
    }

    const int width;
    const int height;

private:
    VCairoSurface surface;
    VCairoContext context;
};

// An image drawn by the function, for comparison with what an element draws.
inline std::unique_ptr<VTestImage> DrawReference(int width, int height, const std::function<void(cairo_t*)>& draw)
{
    auto image = std::make_unique<VTestImage>(width, height);
    draw(image->Context());
    return image;
}
