#pragma once

// Vertical lines over the whole height of the area at each point's x, each with its label reading upward
// beside it at the bottom.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VElement.h"
#include "grlib/elements/SeriesGraphFrame.h"

class VAxes;
class VDataProvider;

class VXLineGraph : public VElement
{
public:
    VXLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VDash dash, VColour colour,
                double width);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VDash dash;
    VColour colour;
    double width; // mm
};
