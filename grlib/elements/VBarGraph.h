#pragma once

// Bars from the zero line to each point's y, as wide as the point's x extent; the labels read upward inside
// the bars.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VElement.h"
#include "grlib/elements/SeriesGraphFrame.h"

class VAxes;
class VDataProvider;

class VBarGraph : public VElement
{
public:
    // Width in mm.
    VBarGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour outlineColour,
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
