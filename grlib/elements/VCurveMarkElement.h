#pragma once

// One mark of a ride's curves: a flag on a staff at the mark's point, pointing to larger x at a curve's first
// mark, to smaller x at its last and down at the staff between, hanging below the point for a curve on side -1.
// Pressing on the flag makes the mark's curve the one being edited and drags the mark, keeping its distance from
// the mouse; the provider decides where the mark may go.

#include <cstdint>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

// The kinds of the low half of a curve mark's flags; the marks of the curve being edited have their own.
enum VCurveMarkKind : std::uint32_t
{
    CURVE_MARK_FIRST = 1,
    CURVE_MARK_MIDDLE = 2,
    CURVE_MARK_LAST = 3,
    CURVE_MARK_EDITED_FIRST = 4,
    CURVE_MARK_EDITED_MIDDLE = 5,
    CURVE_MARK_EDITED_LAST = 6,
};

std::uint32_t CurveMarkKind(std::uint64_t flags);

class VCurveMarkElement : public VElement
{
public:
    // Both pointers required.
    VCurveMarkElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, std::uint64_t index,
                      VColour colour, VColour fillColour, std::int32_t clipSides, bool showLabels);

    // Only while both the element and the provider are active.
    bool ProcessEvent(VEvent& event) override;
    void Draw(cairo_t* context) override;
    // Strictly inside the box of the flag's last drawing, in drawing device units.
    bool HitTest(double x, double y) const override;
    // From (x, y) to the mark's point at its last drawing, drawing device units.
    double DistanceTo(double x, double y) const;

private:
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
    double pointX = 0;
    double pointY = 0;
    bool showLabels;
    bool dragging = false;
    // From the mark's point to the press, data units.
    double grabX = 0;
    double grabY = 0;
};
