#pragma once

// Sections along the track (way sections, passport sections) as filled bands over the whole height of the
// area, each with its name centred in the visible part of the band. A section runs from x to x + size x.

#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VWaySectionGraph : public VElement
{
public:
    // Width in mm. With the fallback a name too wide for the visible part gives way to the short name when that
    // fits, and to no text otherwise; without it the name is written whatever its width.
    VWaySectionGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour lineColour,
                     VColour fillColour, double width, bool showLabels, bool shortLabelFallback);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour lineColour;
    VColour fillColour;
    double width;
    bool showLabels;
    bool shortLabelFallback;
};
