#pragma once

// The glyph of one provider point that the user can point at and drag: a circle or a flag on a staff. Hovering
// makes the point the provider's current one; dragging moves it by the mouse's shift on paper. The provider
// carries out and checks the edits.

#include <cstdint>
#include <deque>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

enum VPointShape : std::int32_t
{
    POINT_CIRCLE = 0,
    POINT_FLAG = 1,
};

class VPointElement : public VElement
{
public:
    // Both pointers required. A shape other than circle or flag draws no glyph.
    VPointElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, std::uint64_t index,
                  VColour colour, VColour fillColour, std::int32_t clipSides, bool showLabels, std::int32_t shape,
                  std::int32_t labelOrientation, std::int32_t labelPlacement);

    // Left button down on the glyph starts a drag, any left button up ends it, motion hovers and drags; only
    // while both the element and the provider are active.
    bool ProcessEvent(VEvent& event) override;
    void Draw(cairo_t* context) override;
    // Strictly inside the box of the glyph's last drawing, in drawing device units; never for a glyph not drawn.
    bool HitTest(double x, double y) const override;

private:
    void DrawCircle(cairo_t* context, double x, double y, bool hot);
    void DrawFlag(cairo_t* context, double x, double y, bool hot);
    void RecordHitBox(cairo_t* context);
    void Hover(double x, double y);

    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    std::uint64_t index;
    VColour colour;
    VColour fillColour;
    double lineWidth = 0.2; // mm
    std::int32_t clipSides;
    double hitLeft = 0;
    double hitTop = 0;
    double hitRight = 0;
    double hitBottom = 0;
    bool hovered = false;
    // The last two values of hovered; a change between them sets or clears the provider's current point.
    std::deque<bool> hoverHistory;
    bool showLabels;
    std::int32_t labelOrientation;
    std::int32_t labelPlacement;
    std::int32_t shape;
    bool dragging = false;
    double lastX = 0;
    double lastY = 0;
};
