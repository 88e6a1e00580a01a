#pragma once

// Short ticks at one edge of the area at each point's x; flagged points take the second colour.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VElement.h"
#include "grlib/elements/SeriesGraphFrame.h"

class VAxes;
class VDataProvider;

// Where the ticks stand.
enum : std::int32_t
{
    XMARK_TOP_INSIDE = 1,
    XMARK_BOTTOM_INSIDE = 2,
    XMARK_TOP_OUTSIDE = 3,
    XMARK_BOTTOM_OUTSIDE = 4,
};

class VXMarkGraph : public VElement
{
public:
    // Width and mark length in mm; an edge other than 1, 3 or 4 stands the ticks on the bottom edge inside.
    VXMarkGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                VColour secondColour, double width, double markLength, std::int32_t edge, bool showLabels);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    VColour secondColour;
    double width;      // mm
    double markLength; // mm
    std::int32_t edge;
    bool showLabels;
};
