#pragma once

// Vertical lines over the whole height of the area at each point's x, each with its label reading upward
// beside it at the bottom. The clip sides are those of VArea::Clip: the graph sheets clip their event lines by
// height only, so that a line ends as far below the page's top edge as its area is high.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VElement.h"
#include "grlib/elements/SeriesGraphFrame.h"

class VAxes;
class VDataProvider;

class VXLineGraph : public VElement
{
public:
    VXLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VDash dash, VColour colour,
                double width, std::int32_t clipSides = CLIP_AREA);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VDash dash;
    VColour colour;
    double width; // mm
    std::int32_t clipSides;
};
