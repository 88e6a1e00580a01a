#pragma once

// What the element, glyph and graph tests draw on: a white image without antialiasing with an area and its axes,
// and what they read back from its pixels. Boxes and ranges of pixels are inclusive.

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawingDevice.h"

inline constexpr VColour BLUE = 0x0000ffff;
inline constexpr VColour RED = 0xff0000ff;
inline constexpr VColour GREEN = 0x00ff00ff;
inline constexpr VColour WHITE = 0xffffffff;
inline constexpr VColour BLACK = 0x000000ff;

// A device of exactly that many units per centimetre: at 100, 0.01 cm is one pixel.
inline std::shared_ptr<VDrawingDevice> MakeTestDevice(double unitsPerCm = 100)
{
    auto device = std::make_shared<VDrawingDevice>();
    device->unitsPerCmX = unitsPerCm;
    device->unitsPerCmY = unitsPerCm;
    return device;
}

inline std::shared_ptr<VArea> MakeTestArea(double x, double y, double width, double height)
{
    auto area = std::make_shared<VArea>();
    area->SetPosition(x, y);
    area->SetSize(width, height);
    return area;
}

// Inclusive pixel box; right < left when nothing is inked.
struct VInkBox
{
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool Empty() const { return right < left; }
    double CentreX() const { return (left + right + 1) / 2.0; }
    double CentreY() const { return (top + bottom + 1) / 2.0; }
};

class VTestCanvas
{
public:
    // The area covers the whole image unless given; the device has unitsPerCm units per centimetre.
    VTestCanvas(int width, int height) : VTestCanvas(width, height, 0, 0, width, height) {}
    VTestCanvas(int width, int height, double areaX, double areaY, double areaWidth, double areaHeight,
                double unitsPerCm = 100)
        : width(width), height(height), area(MakeTestArea(areaX, areaY, areaWidth, areaHeight)),
          device(MakeTestDevice(unitsPerCm)), axes(std::make_shared<VAxes>(area, device))
    {
        Clear();
    }

    // A fresh white image and context with a black source.
    void Clear()
    {
        StoreSurface(surface, cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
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
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu;
    }
    // The colour of a pixel, alpha 255.
    VColour Colour(int x, int y) const { return (Pixel(x, y) << 8) | 0xffu; }
    // Any pixel of the image that is not white.
    bool IsInk(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && Pixel(x, y) != 0xFFFFFFu; }
    // Ink within one pixel of the point.
    bool InkNear(double x, double y) const
    {
        const int cx = static_cast<int>(std::lround(x));
        const int cy = static_cast<int>(std::lround(y));
        return !Ink(cx - 1, cy - 1, cx + 1, cy + 1).Empty();
    }

    // The box of the pixels of that colour (any colour but white when 0) within the given box of the image.
    VInkBox InkOf(VColour colour, int left = 0, int top = 0, int right = std::numeric_limits<int>::max(),
                  int bottom = std::numeric_limits<int>::max()) const
    {
        VInkBox box{width, height, -1, -1};
        ForEachPixel(left, top, right, bottom,
                     [&](int x, int y)
                     {
                         if (colour == 0 ? IsInk(x, y) : Colour(x, y) == colour)
                         {
                             box.left = std::min(box.left, x);
                             box.top = std::min(box.top, y);
                             box.right = std::max(box.right, x);
                             box.bottom = std::max(box.bottom, y);
                         }
                     });
        if (box.right < 0)
            return VInkBox{};
        return box;
    }
    VInkBox Ink(int left, int top, int right, int bottom) const { return InkOf(0, left, top, right, bottom); }
    VInkBox Ink() const { return InkOf(0); }

    int CountInk(int left, int top, int right, int bottom) const
    {
        int count = 0;
        ForEachPixel(left, top, right, bottom, [&](int x, int y) { count += IsInk(x, y); });
        return count;
    }
    // Whether every pixel with ink has the colour (0xRRGGBB).
    bool InkOnlyIn(std::uint32_t colour) const
    {
        bool only = true;
        ForEachPixel(0, 0, width - 1, height - 1,
                     [&](int x, int y) { only = only && (!IsInk(x, y) || Pixel(x, y) == colour); });
        return only;
    }
    // Number of pixels within the given box that differ from the other image's.
    int CountDifferences(const VTestCanvas& other, int left = 0, int top = 0,
                         int right = std::numeric_limits<int>::max(),
                         int bottom = std::numeric_limits<int>::max()) const
    {
        int count = 0;
        ForEachPixel(left, top, right, bottom, [&](int x, int y) { count += Pixel(x, y) != other.Pixel(x, y); });
        return count;
    }

    const int width;
    const int height;
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VAxes> axes;

private:
    // The pixels of the inclusive box that lie on the image.
    template <typename Visit> void ForEachPixel(int left, int top, int right, int bottom, Visit visit) const
    {
        for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x)
                visit(x, y);
    }

    VCairoSurface surface;
    VCairoContext context;
};

// An image drawn by the function, for comparison with what an element draws.
inline std::unique_ptr<VTestCanvas> DrawReference(int width, int height, const std::function<void(cairo_t*)>& draw)
{
    auto image = std::make_unique<VTestCanvas>(width, height);
    draw(image->Context());
    return image;
}

// The graph tests' canvas: 40 device units per cm (1 mm = 4 units, the base font 10 units); the area lies at
// (40, 40) and is 200 × 100; the image is 280 × 180. Data x = device x inside the area; data y 0 lies in the
// middle, growing upward.
class VGraphTestCanvas : public VTestCanvas
{
public:
    static constexpr int IMAGE_WIDTH = 280;
    static constexpr int IMAGE_HEIGHT = 180;
    static constexpr double AREA_X = 40;
    static constexpr double AREA_Y = 40;
    static constexpr double AREA_WIDTH = 200;
    static constexpr double AREA_HEIGHT = 100;
    static constexpr double UNITS_PER_CM = 40;

    VGraphTestCanvas() : VTestCanvas(IMAGE_WIDTH, IMAGE_HEIGHT, AREA_X, AREA_Y, AREA_WIDTH, AREA_HEIGHT, UNITS_PER_CM)
    {
        // One data unit per device unit: UNITS_PER_CM data units per cm.
        axes->SelectScaleX(UNITS_PER_CM);
        axes->SelectScaleY(UNITS_PER_CM);
    }

    // The colour at a device position inside the area.
    VColour AreaPixel(double x, double y) const
    {
        return Colour(static_cast<int>(AREA_X + x), static_cast<int>(AREA_Y + y));
    }
    // The box of the pixels of that colour (any but white when 0) in device units of the area.
    VInkBox AreaInk(VColour colour = 0) const
    {
        VInkBox box = InkOf(colour);
        if (box.Empty())
            return box;
        box.left -= static_cast<int>(AREA_X);
        box.right -= static_cast<int>(AREA_X);
        box.top -= static_cast<int>(AREA_Y);
        box.bottom -= static_cast<int>(AREA_Y);
        return box;
    }
};
