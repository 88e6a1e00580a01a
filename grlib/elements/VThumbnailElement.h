#pragma once

// One under-car picture as a small square at its coordinate in the middle of the area's height. A left click
// while the mouse is over it shows the picture at its natural size, with a small ruler at the mouse, until a
// left click elsewhere. The picture is decoded at its first drawing and kept; one that does not decode, or
// whose size passes MAX_PICTURE_PIXELS, is drawn as a crossed square with its message beside it.

#include <cstdint>
#include <memory>
#include <string>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VThumbnailElement : public VElement
{
public:
    // The provider must be a VPhotoData when the thumbnail is drawn; clip sides as VArea::Clip takes them.
    VThumbnailElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, std::uint64_t index,
                      VColour lineColour, std::int32_t clipSides);

    // While the element and the provider are active: a left click enlarges the picture when the mouse is over
    // it and shrinks it otherwise; a motion updates the hovered state and, while enlarged, the ruler's place.
    bool ProcessEvent(VEvent& event) override;
    void Draw(cairo_t* context) override;
    // Strictly inside the square as last drawn, in drawing device units.
    bool HitTest(double x, double y) const override;
    // -1 while the mouse is over the thumbnail, so that it lies on top.
    std::int32_t GetDrawOrder() const override { return hovered ? -1 : 0; }

    bool IsHovered() const { return hovered; }
    bool IsEnlarged() const { return enlarged; }
    // Why the picture is not shown; empty while it is (or before its first drawing).
    const std::wstring& GetPictureError() const { return pictureError; }

    // The most pixels of a picture that is decoded.
    static constexpr std::uint64_t MAX_PICTURE_PIXELS = 4096 * 4096;

private:
    void Decode();
    void DrawRuler(cairo_t* context) const;
    void DrawPlaceholder(cairo_t* context, double left, double top, double side) const;

    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    std::uint64_t index;
    VColour lineColour;
    std::int32_t clipSides;
    double width = 0.2; // mm
    // The square as last drawn, device units of the drawing.
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    bool hovered = false;
    bool enlarged = false;
    bool decoded = false;
    VCairoSurface image;
    std::wstring pictureError;
    // The mouse while enlarged, device units of the drawing.
    double mouseX = 0;
    double mouseY = 0;
};
