#pragma once

// Boxes spanning each point's x and y extents, with the label centred on the part of the box inside the area.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VElement.h"
#include "grlib/elements/SeriesGraphFrame.h"

class VAxes;
class VDataProvider;

class VSquareGraph : public VElement
{
public:
    // Width in mm.
    VSquareGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour outlineColour,
                 VColour fillColour, double width, std::int32_t clipSides, bool showLabels);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour outlineColour;
    VColour fillColour;
    double width; // mm
    std::int32_t clipSides;
    bool showLabels;
};
