#pragma once

// Vertical sticks from the zero line to each point; flagged points take the second colour. Labels read upward
// from just beyond the stick's end.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VElement.h"
#include "grlib/elements/SeriesGraphFrame.h"

class VAxes;
class VDataProvider;

class VStickGraph : public VElement
{
public:
    // Width in mm.
    VStickGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                VColour secondColour, double width, std::int32_t clipSides, bool showLabels);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    VColour secondColour;
    double width; // mm
    std::int32_t clipSides;
    bool showLabels;
};
