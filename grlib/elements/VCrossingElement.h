#pragma once

// The level-crossing band: an upright bracket at each end of a crossing, its ends bent outward.

#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VCrossingElement : public VElement
{
public:
    VCrossingElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
};
