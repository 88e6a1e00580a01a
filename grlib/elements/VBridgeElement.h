#pragma once

// The bridge band: two lines a fifth of the band from its edges along each bridge, their ends bent outward to the
// edges.

#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VBridgeElement : public VElement
{
public:
    VBridgeElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
};
