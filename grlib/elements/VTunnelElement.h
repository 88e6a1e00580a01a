#pragma once

// The tunnel band: two lines a fifth of the band from its edges along each tunnel, their ends bent inward.

#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VTunnelElement : public VElement
{
public:
    VTunnelElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
};
