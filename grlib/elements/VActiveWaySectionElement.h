#pragma once

// One section of the active section graph: its two borders as full-height lines with flags pointing into the
// section, and its name upright beside the start. Moving the mouse onto a border makes the section the
// provider's current point.

#include <cstdint>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VActiveWaySectionElement : public VElement
{
public:
    // Width in mm; the current section is drawn twice as wide.
    VActiveWaySectionElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, std::uint64_t index,
                             VColour lineColour, VColour fillColour, double width);

    // Motion only, while both the element and the provider are active: a border under the mouse makes this
    // section current. Every motion handled answers true.
    bool ProcessEvent(VEvent& event) override;
    void Draw(cairo_t* context) override;
    // (x, y) in drawing device units: within 3 units of either border (bounds excluded) and inside the area's
    // height.
    bool HitTest(double x, double y) const override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    std::uint64_t index;
    VColour lineColour;
    VColour fillColour;
    double width;
};
