#pragma once

// Sections drawn as pairs of flagged border lines, one VActiveWaySectionElement per section; the user picks a
// section (the provider's current point) by moving the mouse onto one of its borders.

#include <memory>
#include <vector>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VActiveWaySectionElement;
class VAxes;
class VDataProvider;

class VActiveWaySectionGraph : public VElement
{
public:
    // Width in mm.
    VActiveWaySectionGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour lineColour,
                           VColour fillColour, double width);
    ~VActiveWaySectionGraph() override;

    // While active: a motion first clears the provider's current point; then every section gets the event.
    bool ProcessEvent(VEvent& event) override;
    // The sections are made at the first drawing and made again whenever the provider's count changes; only
    // those in the visible range are drawn.
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour lineColour;
    VColour fillColour;
    double width;
    std::vector<std::shared_ptr<VActiveWaySectionElement>> sections;
};
