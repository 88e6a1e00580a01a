#pragma once

// The names of the graphs of an axes, one line each in the graph's colour, under an optional title (the axes'
// legend text).

#include <memory>
#include <vector>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VElement.h"
#include "grlib/providers/VDataProvider.h"

class VLegendElement : public VElement
{
public:
    VLegendElement(std::shared_ptr<VAxes> axes, bool showTitle);
    void Draw(cairo_t* context) override;
    // A provider without points is left out of the drawing (without a gap) for as long as it has none.
    void AddItem(std::shared_ptr<VDataProvider> provider, VColour colour);

private:
    struct VItem
    {
        std::shared_ptr<VDataProvider> provider;
        VColour colour;
    };

    std::shared_ptr<VAxes> axes;
    bool showTitle;
    std::vector<VItem> items;
};
