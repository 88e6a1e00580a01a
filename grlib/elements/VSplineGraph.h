#pragma once

// A smoothed line through a provider's points: cubic Bézier pieces through every second point, the points
// between serving as control points. Flagged points take the second colour.

#include <cstdint>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VSplineGraph : public VElement
{
public:
    // Width in mm.
    VSplineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                 VColour secondColour, double width, std::int32_t clipSides);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    VColour secondColour;
    double width;
    std::int32_t clipSides;
};
