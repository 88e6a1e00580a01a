#pragma once

// The long-rail band: a bracket along each section, in the upper part of the band for low code -1 and in the
// lower part for 1, and the section's label centred on its visible part.

#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VLongRailsElement : public VElement
{
public:
    VLongRailsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
};
