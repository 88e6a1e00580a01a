#pragma once

// The insulated-joint band: the joint figure (an upright line with a cross bar at each end) at each joint on the
// band's zero line.

#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VInsulatedJointsElement : public VElement
{
public:
    VInsulatedJointsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                            VColour fillColour, double lineWidth, int clipSides);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    // Kept as the graph description gives it; the figure is not filled.
    VColour fillColour;
    // Millimetres on paper.
    double lineWidth;
    // Sides of VArea::Clip.
    int clipSides;
};
