#pragma once

// What the graph element tests draw on and with: a white image with one area and its axes at one device unit
// per data unit, a provider of points given by hand, and readers of the pixels.

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawingDevice.h"
#include "grlib/providers/VXOrderedDataProvider.h"

namespace graphtest
{
inline constexpr VColour BLUE = 0x0000ffff;
inline constexpr VColour RED = 0xff0000ff;
inline constexpr VColour GREEN = 0x00ff00ff;
inline constexpr VColour WHITE = 0xffffffff;
inline constexpr VColour BLACK = 0x000000ff;

struct VTestPoint
{
    VTestPoint(double x = 0, double y = 0, std::uint64_t flags = 0, std::wstring label = {}, double sizeX = 0,
               double sizeY = 0, std::wstring shortLabel = {})
        : x(x), y(y), flags(flags), label(std::move(label)), sizeX(sizeX), sizeY(sizeY),
          shortLabel(std::move(shortLabel))
    {
    }

    double x = 0;
    double y = 0;
    std::uint64_t flags = 0;
    std::wstring label;
    double sizeX = 0;
    double sizeY = 0;
    std::wstring shortLabel;
};

// Points in the order given: ascending x for the ordered search.
class VTestPointProvider : public VXOrderedDataProvider
{
public:
    explicit VTestPointProvider(std::vector<VTestPoint> points = {}) : points(std::move(points)) {}
    std::uint64_t GetCount() const override { return points.size(); }
    double GetX(std::uint64_t i) const override { return points.at(i).x; }
    double GetY(std::uint64_t i) const override { return points.at(i).y; }
    double GetSizeX(std::uint64_t i) const override { return points.at(i).sizeX; }
    double GetSizeY(std::uint64_t i) const override { return points.at(i).sizeY; }
    std::uint64_t GetFlags(std::uint64_t i) const override { return points.at(i).flags; }
    std::wstring GetLabel(std::uint64_t i) const override { return points.at(i).label; }
    std::wstring GetShortLabel(std::uint64_t i) const override { return points.at(i).shortLabel; }

    std::vector<VTestPoint> points;
};

struct VInkBox
{
    int left = 0;
    int top = 0;
    int right = -1; // inclusive; right < left when nothing is inked
    int bottom = -1;
    bool Empty() const { return right < left; }
    double CentreX() const { return (left + right + 1) / 2.0; }
    double CentreY() const { return (top + bottom + 1) / 2.0; }
};

// 40 device units per cm (1 mm = 4 units, the base font 10 units); the area lies at (40, 40) and is 200 × 100;
// the image is 280 × 180. Data x = device x inside the area; data y 0 lies in the middle, growing upward.
class VGraphTestCanvas
{
public:
    static constexpr int IMAGE_WIDTH = 280;
    static constexpr int IMAGE_HEIGHT = 180;
    static constexpr double AREA_X = 40;
    static constexpr double AREA_Y = 40;
    static constexpr double AREA_WIDTH = 200;
    static constexpr double AREA_HEIGHT = 100;
    static constexpr double UNITS_PER_CM = 40;

    VGraphTestCanvas()
    {
        device = std::make_shared<VDrawingDevice>();
        device->unitsPerCmX = UNITS_PER_CM;
        device->unitsPerCmY = UNITS_PER_CM;
        area = std::make_shared<VArea>();
        area->SetPosition(AREA_X, AREA_Y);
        area->SetSize(AREA_WIDTH, AREA_HEIGHT);
        axes = std::make_shared<VAxes>(area, device);
        // One data unit per device unit: UNITS_PER_CM data units per cm.
        axes->SelectScaleX(UNITS_PER_CM);
        axes->SelectScaleY(UNITS_PER_CM);
        Clear();
    }

    // A fresh white image and context, antialiasing off.
    void Clear()
    {
        StoreSurface(surface, cairo_image_surface_create(CAIRO_FORMAT_ARGB32, IMAGE_WIDTH, IMAGE_HEIGHT));
        AttachContext(context, cairo_create(surface.get()));
        SetSourceColour(context.get(), WHITE);
        cairo_paint(context.get());
    }

    cairo_t* Context() const { return context.get(); }

    // The colour at a pixel of the image (drawing device units), alpha 255.
    VColour Pixel(int x, int y) const
    {
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        const auto value = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        return ((value & 0x00ffffffu) << 8) | 0xffu;
    }
    // A pixel at a device position inside the area.
    VColour AreaPixel(double x, double y) const
    {
        return Pixel(static_cast<int>(AREA_X + x), static_cast<int>(AREA_Y + y));
    }

    // The box of the pixels of that colour (any colour but white when 0), in image coordinates.
    VInkBox Ink(VColour colour = 0, int left = 0, int top = 0, int right = IMAGE_WIDTH - 1,
                int bottom = IMAGE_HEIGHT - 1) const
    {
        VInkBox box{IMAGE_WIDTH, IMAGE_HEIGHT, -1, -1};
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
            {
                const VColour pixel = Pixel(x, y);
                if (colour == 0 ? pixel != WHITE : pixel == colour)
                {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x);
                    box.bottom = std::max(box.bottom, y);
                }
            }
        if (box.right < 0)
            return VInkBox{};
        return box;
    }
    // The same box in device units of the area.
    VInkBox AreaInk(VColour colour = 0) const
    {
        VInkBox box = Ink(colour);
        if (box.Empty())
            return box;
        box.left -= static_cast<int>(AREA_X);
        box.right -= static_cast<int>(AREA_X);
        box.top -= static_cast<int>(AREA_Y);
        box.bottom -= static_cast<int>(AREA_Y);
        return box;
    }

    std::shared_ptr<VDrawingDevice> device;
    std::shared_ptr<VArea> area;
    std::shared_ptr<VAxes> axes;

private:
    VCairoSurface surface;
    VCairoContext context;
};

} // namespace graphtest
